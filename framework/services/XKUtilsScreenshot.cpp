// XKUtils, section 9: the last screenshot (capture, hand-out, saving, release).
//
// Contents: 1. state  2. capture  3. hand-out and release  4. saving
#include "framework/core/XKLog.h"
#include "framework/services/XKUtils.h"

#include "framework/core/XKLayer.h"
#include "framework/widgets/XKGraphics.h"

#include "android/AndroidLog.h"
#include "android/JavaActions.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParallaxNode.h"

#include <string>

namespace {} // namespace

// ---- 1. state ----------------------------------------------------------------------------------------------
// The layer's clip reads the capture state under its own names; these are the same variables.
bool& XKUtils::s_isCaptureScreen = xkcapture::s_isCaptureScreen;
bool& XKUtils::s_isCaptureScreenFrameSize = xkcapture::s_isCaptureScreenFrameSize;
eng::Vec2& XKUtils::s_isCaptureScreenOffset = xkcapture::s_isCaptureScreenOffset;
// Holds its own reference, taken with retain and given back in releaseLastScreenShot. The captures
// here release the former shot first, so either this image or the file name below is set, not
// both.
eng::Image* XKUtils::last_screenshot_image = nullptr;
std::string XKUtils::last_screenshot_fromfilename;

// ---- 2. capture --------------------------------------------------------------------------------------------

eng::Texture2D* XKUtils::captureScreen(eng::Node* node, bool frameSize) {
    // The empty rectangle has width 0, which the overload below replaces with the whole visible
    // area.
    return captureScreen(node, eng::Rect(), frameSize);
}

// The node is moved (and with frameSize scaled) so that the rectangle lands on the render texture's
// origin; the layer clip and the parallax node read the capture state to draw as on screen meanwhile.
eng::Texture2D* XKUtils::captureScreen(eng::Node* node, const eng::Rect& rect, bool frameSize) {
    if (!node) {
        xkLog("captureScreen", "no node");
        return nullptr;
    }
    eng::Director* director = eng::Director::getInstance();
    eng::Rect r = rect;
    // Only the width is tested: a rectangle of width 0 is replaced as a whole, its origin and
    // height included.
    if (r.size.width == 0) r = eng::Rect(director->getVisibleOrigin(), director->getVisibleSize());

    const float scaleX = node->getScaleX();
    const float scaleY = node->getScaleY();
    // Read before the node is moved, since restore puts back exactly these values on both ways
    // out.
    const eng::Vec2 position = node->getPosition();
    const eng::Vec2 anchor = node->getAnchorPoint();

    // The target grows by the view's scale, and the node's scale and offset grow with it. With
    // scale 2, a 100 x 50 rectangle at (10, 20) gives a 200 x 100 target, a node at (-20, -40) and
    // doubled node scale. Without a view both factors stay 1.
    if (frameSize) {
        float gx = 1, gy = 1;
        if (eng::GLView* view = director->getOpenGLView()) {
            gx = view->getScaleX();
            gy = view->getScaleY();
        }
        r.size.width *= gx;
        r.size.height *= gy;
        node->setScaleX(scaleX * gx);
        node->setScaleY(scaleY * gy);
        node->setAnchorPoint(eng::Vec2::ZERO);
        node->setPosition(-r.origin.x * gx, -r.origin.y * gy);
    } else {
        node->setAnchorPoint(eng::Vec2::ZERO);
        node->setPosition(-r.origin.x, -r.origin.y);
    }

    // The casts cut off fractions: a width of 100.5 gives a target 100 pixels wide.
    eng::RefPtr<eng::RenderTexture> target(
        eng::RenderTexture::create(static_cast<int>(r.size.width), static_cast<int>(r.size.height),
                                   eng::PixelFormat::RGBA8888, eng::RenderTexture::DEPTH24_STENCIL8));
    auto restore = [&] {
        node->setAnchorPoint(anchor);
        node->setPosition(position);
        node->setScaleX(scaleX);
        node->setScaleY(scaleY);
    };
    // Nothing but the node has changed so far, so restoring it is enough, and the former
    // screenshot is still held after this failure.
    if (!target) {
        restore();
        xkLog("captureScreen", "no render texture");
        return nullptr;
    }

    // The state must be complete before the visit, as drawing reads it. The offset is the node's
    // moved position and the parallax node gets its opposite: for an origin of (10, 20) without
    // frameSize, (-10, -20) and (10, 20).
    s_isCaptureScreen = true;
    s_isCaptureScreenFrameSize = frameSize;
    s_isCaptureScreenOffset = node->getPosition();
    eng::ParallaxNode::setVisitPositionOffset(-node->getPosition());

    target->beginWithClear(0, 0, 0, 0);
    target->visitNode(node);
    target->end();
    // Rendering runs now, while the node is still moved and the capture state is set, and before
    // newImage reads the target's pixels.
    eng::Renderer::instance().render();

    restore();

    // Must come before the new image is stored: run later, it would release the new image and leak
    // the former one.
    releaseLastScreenShot();
    eng::Image* image = target->newImage(true);
    if (image) {
        image->retain();
        last_screenshot_image = image;
    }
    target.reset();

    // The frame-size flag and the offset keep their last values; the next capture sets both again
    // before it draws.
    s_isCaptureScreen = false;
    eng::ParallaxNode::setVisitPositionOffset(eng::Vec2::ZERO);

    // Null here means newImage failed. The former screenshot has already been released, so none is
    // held after this return.
    if (!last_screenshot_image) {
        xkLog("captureScreen", "no pixels read back");
        return nullptr;
    }
    return eng::TextureCache::getInstance()->addImage(last_screenshot_image, kLastScreenShotKey);
}

// Stores its result as captureScreen does, under the same key, but reads a target the caller has
// already drawn. A failed read-back also leaves no screenshot held.
eng::Texture2D* XKUtils::captureScreenFromRender(eng::RenderTexture* renderTexture) {
    if (!renderTexture) {
        xkLog("captureScreenFromRender", "no render texture");
        return nullptr;
    }
    releaseLastScreenShot();
    eng::Image* image = renderTexture->newImage(true);
    if (!image) {
        xkLog("captureScreenFromRender", "no pixels read back");
        return nullptr;
    }
    image->retain();
    last_screenshot_image = image;
    return eng::TextureCache::getInstance()->addImage(image, kLastScreenShotKey);
}

// Keeps only the path, not the pixels, so getLastScreenShotImage returns null after this capture.
eng::Texture2D* XKUtils::captureScreenFromFile(const std::string& path) {
    releaseLastScreenShot();
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(path);
    if (!texture) {
        xkLog("captureScreenFromFile", "cannot load " + path);
        return nullptr;
    }
    // Stored only once the load has succeeded, so a failed load leaves the name empty and no
    // screenshot held.
    last_screenshot_fromfilename = path;
    return texture;
}

// ---- 3. hand-out and release -------------------------------------------------------------------------------

eng::Texture2D* XKUtils::getLastScreenShotTexture() {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    if (last_screenshot_image) return cache->getTextureForKey(kLastScreenShotKey);
    // Goes through addImage again, so the file can be reloaded if the cache has dropped its
    // texture meanwhile.
    if (!last_screenshot_fromfilename.empty()) return cache->addImage(last_screenshot_fromfilename);
    return nullptr;
}

// The pointer is lent without a retain: a caller that keeps it past the next capture or release
// must retain it.
eng::Image* XKUtils::getLastScreenShotImage() { return last_screenshot_image; }

void XKUtils::releaseLastScreenShot() {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    if (last_screenshot_image) {
        last_screenshot_image->release();
        last_screenshot_image = nullptr;
    }
    cache->removeTextureForKey(kLastScreenShotKey);
    if (!last_screenshot_fromfilename.empty()) {
        // The texture is removed under the resolved path, or under the name as given when it
        // cannot be resolved. The name is cleared last because both keys are built from it.
        const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(last_screenshot_fromfilename);
        cache->removeTextureForKey(full.empty() ? last_screenshot_fromfilename : full);
        last_screenshot_fromfilename.clear();
    }
}

// ---- 4. saving ---------------------------------------------------------------------------------------------

bool XKUtils::saveLastScreenShot(const std::string& path, bool asJpeg, bool unpremultiply) {
    if (path.empty()) {
        xkLog("saveLastScreenShot", "no path");
        return false;
    }
    // A captured image is encoded from memory; unpremultiply matters only in this branch, as a
    // screenshot taken from a file ignores it.
    if (eng::Image* image = last_screenshot_image) {
        bool written = false;
        if (unpremultiply) {
            // Straight colours for the file only: the kept image stays as captured, so every save
            // (and getLastScreenShotImage) sees the same pixels.
            eng::RefPtr<eng::Image> copy(eng::Image::create());
            if (!copy->initWithRawData(image->getData(), image->getDataLen(), image->getWidth(), image->getHeight(),
                                       image->getPixelFormat(), image->hasPremultipliedAlpha())) {
                xkLog("saveLastScreenShot", "cannot copy the screenshot");
                return false;
            }
            XKGraphics::unblendAlpha(copy.get());
            // The flag has to follow the pixels, which unblendAlpha has just changed to straight
            // colours.
            copy->setPremultipliedAlpha(false);
            written = copy->saveToFile(path, asJpeg);
        } else {
            written = image->saveToFile(path, asJpeg);
        }
        if (!written) xkLog("saveLastScreenShot", "cannot write " + path);
        return written;
    }
    if (!last_screenshot_fromfilename.empty()) {
        const std::string& file = last_screenshot_fromfilename;
        const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(file);
        const std::string& source = full.empty() ? file : full;
        // Only a .png source wanted as JPEG is decoded and encoded anew. In the other cases the
        // bytes are copied unchanged, so the result keeps the source's format.
        if (asJpeg && endWith(file, ".png")) {
            eng::RefPtr<eng::Image> image(eng::Image::create());
            if (!image->initWithImageFile(source)) {
                xkLog("saveLastScreenShot", "cannot read " + file);
                return false;
            }
            const bool written = image->saveToFile(path, true);
            if (!written) xkLog("saveLastScreenShot", "cannot write " + path);
            return written;
        }
        return copyFile(source, path); // logs its own failures
    }
    xkLog("saveLastScreenShot", "no screenshot");
    return false;
}

// Returns the path written, or "" on failure. The name is fixed, so a later save of the same
// format goes to the same path.
std::string XKUtils::saveLastScreenShot(bool asJpeg, bool unpremultiply) {
    if (!last_screenshot_image && last_screenshot_fromfilename.empty()) {
        xkLog("saveLastScreenShot", "no screenshot");
        return "";
    }
    const std::string folder = getTemporaryFolderPath();
    if (folder.empty()) {
        // A bare file name would land in whatever folder the process runs in.
        xkLog("saveLastScreenShot", "no temporary folder");
        return "";
    }
    // No separator is added here, so the folder path has to end with one.
    const std::string path = folder + "screenshot" + (asJpeg ? ".jpg" : ".png");
    return saveLastScreenShot(path, asJpeg, unpremultiply) ? path : "";
}

// Java names the folder, the file is written there, and only then is Java told to add it and
// refresh the album.
bool XKUtils::saveLastScreenShotToSystemAlbum(const char* name, bool asJpeg, bool unpremultiply) {
    std::string path = callaction_retstr(eng::jni::action::kAlbumFolder, name ? name : "");
    if (path.empty()) {
        // "/" + name would write at the file-system root.
        xkLog("saveLastScreenShotToSystemAlbum", "no album folder");
        return false;
    }
    if (path.back() != '/') path += '/';
    // Slashes are removed so that the name cannot point into a subfolder: folder "/a/b" and name
    // "x/y" give "/a/b/xy", followed by the time and the extension.
    if (name && *name) path += replaceAll(name, "/", "");
    path += getSystemYMDHMS();
    path += asJpeg ? ".jpg" : ".png";
    if (!saveLastScreenShot(path, asJpeg, unpremultiply)) {
        // The Java side would publish a file that is not there.
        xkLog("saveLastScreenShotToSystemAlbum", "not saved " + path);
        return false;
    }
    callaction_void(eng::jni::action::kAlbumAddPicture, path.c_str());
    callaction_void(eng::jni::action::kAlbumRefresh, "");
    // True means the file was written; the two calls above return nothing, so a failure on the
    // Java side does not show here.
    return true;
}
