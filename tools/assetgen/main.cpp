// assetgen: writes the demo pack's generated images and sounds from a manifest.
//
//   assetgen <manifest.txt>... <output folder>
//
// Several manifests are read in turn (the pack's main one and one per room under manifest.d/).
//
// Manifest lines (blank lines and lines starting with '#' are skipped):
//   image <relpath> <width> <height> <#rrggbbaa|#rrggbb> <rect|circle|ellipse|frame|checker|rays|heart> [label
//   words...] tone  <relpath> <seconds> <hz>
//
// Images are straight-alpha RGBA PNGs: the shape in the colour on a transparent ground, with the
// label (when given) written across the middle in black or white, whichever stands out from the
// colour, with DejaVu Sans (WenQuanYi Micro Hei for characters DejaVu lacks, when installed); a
// label too long for the image even at 6 pixels is left out with a note. Shapes are sampled at pixel centres without
// smoothing, so a pixel is either the colour or transparent and tests can check exact values away from the label.
//   rect     the whole image
//   circle   a disc of diameter min(width, height), centred
//   ellipse  the ellipse touching all four sides
//   frame    a border max(2, min(width, height) / 10) pixels wide, transparent inside
//   checker  squares of max(4, min(width, height) / 8) pixels, the colour and a darker shade of it
//   rays     twelve spokes of 15 degrees in the disc of circle, the first pointing right (+x)
//   heart    a heart touching the four sides, its point at the bottom
// Tones are 16-bit mono PCM WAV at 44100 Hz: a sine at half amplitude with 5 ms fades at both ends.
// The relpath's extension does not change the content (a ".mp3" or ".ogg" name still holds WAV).
// SDL2_mixer 2.6 reads such files by content with Mix_LoadWAV and Mix_LoadMUS_RW; Mix_LoadMUS
// with a file name trusts a ".mp3"/".ogg" extension and refuses them.
//
// A relpath must be relative and stay inside the output folder ("..", absolute paths and
// backslashes are refused). Any bad line stops the run with "manifest:LINE: message" and exit
// status 1, so a broken manifest fails the build instead of leaving assets out.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <spng.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// For code points DejaVu lacks (Chinese labels); optional.
const char* const kFallbackFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kMaxSide = 8192;
constexpr double kMaxToneSeconds = 600.0;
constexpr int kSampleRate = 44100;

struct Rgba {
    uint8_t r, g, b, a;
};

// ---- files ------------------------------------------------------------------------------------

bool makeParents(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        std::string dir = path.substr(0, i);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Writes through a temporary file and a rename, and leaves an identical file untouched so that
// timestamps only move when the content changes.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::vector<uint8_t> cur((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            if (cur == bytes) return true;
        }
    }
    if (!makeParents(path)) return false;
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

bool safeRelPath(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
    std::stringstream ss(p);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return p.back() != '/';
}

// ---- images -----------------------------------------------------------------------------------

bool parseColour(const std::string& s, Rgba* out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
    if (s.size() == 7) v = (v << 8) | 0xff;
    *out = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return true;
}

bool drawShape(std::vector<uint8_t>& px, int w, int h, Rgba c, const std::string& shape) {
    const Rgba dark{uint8_t(c.r * 3 / 5), uint8_t(c.g * 3 / 5), uint8_t(c.b * 3 / 5), c.a};
    const int m = std::min(w, h);
    const int border = std::max(2, m / 10);
    const int cell = std::max(4, m / 8);
    const double cx = w / 2.0, cy = h / 2.0;
    const double r = m / 2.0;
    int kind = -1;
    const char* kinds[] = {"rect", "circle", "ellipse", "frame", "checker", "rays", "heart"};
    for (int i = 0; i < 7; ++i)
        if (shape == kinds[i]) kind = i;
    if (kind < 0) return false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double px_ = x + 0.5 - cx, py_ = y + 0.5 - cy;
            bool in = false;
            Rgba col = c;
            switch (kind) {
            case 0:
                in = true;
                break;
            case 1:
                in = px_ * px_ + py_ * py_ <= r * r;
                break;
            case 2:
                in = (px_ * px_) / (cx * cx) + (py_ * py_) / (cy * cy) <= 1.0;
                break;
            case 3:
                in = x < border || y < border || x >= w - border || y >= h - border;
                break;
            case 4:
                in = true;
                if (((x / cell) + (y / cell)) % 2) col = dark;
                break;
            case 5: {
                const double degrees = std::atan2(py_, px_) * 180.0 / M_PI;
                in = px_ * px_ + py_ * py_ <= r * r && std::fmod(degrees + 7.5 + 360.0, 30.0) < 15.0;
                break;
            }
            case 6: {
                // (u^2 + v^2 - 1)^3 <= u^2 v^3 spans u in [-1.14, 1.14] and v in [-1, 1.25].
                const double u = px_ / cx * 1.14, v = 0.125 - py_ / cy * 1.125;
                const double q = u * u + v * v - 1;
                in = q * q * q <= u * u * v * v * v;
                break;
            }
            }
            if (!in) continue;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = col.r, p[1] = col.g, p[2] = col.b, p[3] = col.a;
        }
    }
    return true;
}

// Malformed sequences become '?'.
std::vector<uint32_t> utf8ToCodePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 0 : (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
        bool ok = n >= 0 && i + size_t(n) < s.size();
        uint32_t cp = n <= 0 ? c : (c & (0x3fu >> n));
        for (int k = 1; ok && k <= n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            ok = (cc & 0xc0) == 0x80;
            cp = (cp << 6) | (cc & 0x3fu);
        }
        out.push_back(ok ? cp : uint32_t('?'));
        i += ok ? size_t(n) + 1 : 1;
    }
    return out;
}

class Font {
  public:
    Font() {
        if (FT_Init_FreeType(&m_lib) != 0) return;
        if (FT_New_Face(m_lib, kFontPath, 0, &m_face) != 0) m_face = nullptr;
        if (FT_New_Face(m_lib, kFallbackFontPath, 0, &m_fallback) != 0) m_fallback = nullptr;
    }
    ~Font() {
        if (m_fallback) FT_Done_Face(m_fallback);
        if (m_face) FT_Done_Face(m_face);
        if (m_lib) FT_Done_FreeType(m_lib);
    }
    bool ok() const { return m_face != nullptr; }

    // Width in pixels of the text at a pixel size.
    int measure(const std::vector<uint32_t>& text, int size) {
        setSize(size);
        long adv = 0;
        for (uint32_t cp : text)
            if (FT_Face f = load(cp, FT_LOAD_DEFAULT)) adv += f->glyph->advance.x;
        return int(adv >> 6);
    }

    // Draws the text centred in the image, blending `ink` over the pixels by glyph coverage.
    void draw(std::vector<uint8_t>& px, int w, int h, const std::vector<uint32_t>& text, int size, Rgba ink) {
        const int width = measure(text, size); // also sets the size
        const int ascender = int(m_face->size->metrics.ascender >> 6);
        const int descender = int(m_face->size->metrics.descender >> 6);
        int penX = (w - width) / 2;
        const int baseline = (h + ascender + descender) / 2;
        for (uint32_t cp : text) {
            FT_Face f = load(cp, FT_LOAD_RENDER);
            if (!f) continue;
            const FT_GlyphSlot g = f->glyph;
            const FT_Bitmap& bm = g->bitmap;
            for (unsigned row = 0; row < bm.rows; ++row) {
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int x = penX + g->bitmap_left + int(col);
                    const int y = baseline - g->bitmap_top + int(row);
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    const unsigned cov = bm.buffer[row * unsigned(std::abs(bm.pitch)) + col];
                    if (!cov) continue;
                    blendOver(&px[(size_t(y) * size_t(w) + size_t(x)) * 4], ink, cov);
                }
            }
            penX += int(g->advance.x >> 6);
        }
    }

  private:
    void setSize(int size) {
        FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(size));
        if (m_fallback) FT_Set_Pixel_Sizes(m_fallback, 0, FT_UInt(size));
    }

    // Loads the glyph from the first face that has it (DejaVu, then the fallback); the face's
    // missing-glyph box when neither has it.
    FT_Face load(uint32_t cp, FT_Int32 flags) {
        FT_Face f = m_face;
        if (m_fallback && FT_Get_Char_Index(m_face, cp) == 0 && FT_Get_Char_Index(m_fallback, cp) != 0) f = m_fallback;
        return FT_Load_Char(f, cp, flags) == 0 ? f : nullptr;
    }

    // Straight-alpha "over": the ink at coverage cov/255 on top of the pixel.
    static void blendOver(uint8_t* d, Rgba ink, unsigned cov) {
        const double sa = cov / 255.0, da = d[3] / 255.0;
        const double oa = sa + da * (1 - sa);
        if (oa <= 0) return;
        const uint8_t src[3] = {ink.r, ink.g, ink.b};
        for (int i = 0; i < 3; ++i)
            d[i] = uint8_t(std::lround((src[i] * sa + d[i] * da * (1 - sa)) / oa));
        d[3] = uint8_t(std::lround(oa * 255));
    }

    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
    FT_Face m_fallback = nullptr;
};

bool encodePng(const std::vector<uint8_t>& px, int w, int h, std::vector<uint8_t>* out) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) return false;
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(w);
    ihdr.height = uint32_t(h);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int err = spng_set_ihdr(ctx, &ihdr);
    if (!err) err = spng_encode_image(ctx, px.data(), px.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t len = 0;
    void* buf = err ? nullptr : spng_get_png_buffer(ctx, &len, &err);
    if (buf) out->assign(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + len);
    std::free(buf);
    spng_ctx_free(ctx);
    return buf != nullptr && !err;
}

// ---- tones ------------------------------------------------------------------------------------

void put16(std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); }
void put32(std::vector<uint8_t>& v, uint32_t x) { put16(v, x & 0xffff), put16(v, x >> 16); }

std::vector<uint8_t> makeWav(double seconds, double hz) {
    const uint32_t frames = uint32_t(std::lround(seconds * kSampleRate));
    const uint32_t dataBytes = frames * 2;
    std::vector<uint8_t> v;
    v.reserve(44 + dataBytes);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    put32(v, 36 + dataBytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(v, 16);
    put16(v, 1); // PCM
    put16(v, 1); // mono
    put32(v, kSampleRate);
    put32(v, kSampleRate * 2);
    put16(v, 2);
    put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    put32(v, dataBytes);
    const double fade = 0.005 * kSampleRate;
    for (uint32_t i = 0; i < frames; ++i) {
        double env = 1.0;
        if (i < fade) env = i / fade;
        if (frames - 1 - i < fade) env = std::min(env, (frames - 1 - i) / fade);
        const double s = 0.5 * env * std::sin(2.0 * M_PI * hz * i / kSampleRate);
        put16(v, uint16_t(int16_t(std::lround(s * 32767.0))));
    }
    return v;
}

// ---- the manifest -----------------------------------------------------------------------------

bool parseInt(const std::string& s, int* out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end) return false;
    *out = int(v);
    return true;
}

bool parseDouble(const std::string& s, double* out) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

int fail(const std::string& manifest, int line, const std::string& msg) {
    std::fprintf(stderr, "%s:%d: %s\n", manifest.c_str(), line, msg.c_str());
    return 1;
}

} // namespace

// Generates every line of one manifest; 0 on success, else the exit status.
static int runManifest(const std::string& manifest, const std::string& outDir, Font& font, bool& warnedFont,
                       int& images, int& tones) {
    std::ifstream in(manifest);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", manifest.c_str());
        return 1;
    }
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream ss(text);
        std::vector<std::string> f;
        for (std::string w; ss >> w;)
            f.push_back(w);
        if (f.empty() || f[0][0] == '#') continue;

        if (f[0] == "image") {
            int w = 0, h = 0;
            Rgba colour{};
            if (f.size() < 6)
                return fail(manifest, lineNo, "image needs: relpath width height #rrggbbaa shape [label]");
            if (!safeRelPath(f[1])) return fail(manifest, lineNo, "bad relative path \"" + f[1] + "\"");
            if (!parseInt(f[2], &w) || !parseInt(f[3], &h) || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
                return fail(manifest, lineNo, "size must be 1.." + std::to_string(kMaxSide));
            if (!parseColour(f[4], &colour)) return fail(manifest, lineNo, "colour must be #rrggbbaa or #rrggbb");
            std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);
            if (!drawShape(px, w, h, colour, f[5]))
                return fail(manifest, lineNo, "shape must be rect, circle, ellipse, frame, checker, rays or heart");
            std::string label;
            for (size_t i = 6; i < f.size(); ++i)
                label += (i > 6 ? " " : "") + f[i];
            if (!label.empty()) {
                if (!font.ok()) {
                    if (!warnedFont) std::fprintf(stderr, "assetgen: no font at %s; labels left out\n", kFontPath);
                    warnedFont = true;
                } else {
                    std::vector<uint32_t> cps = utf8ToCodePoints(label);
                    int size = std::max(6, std::min(h / 3, 64));
                    while (size > 6 && font.measure(cps, size) > w * 9 / 10)
                        --size;
                    const double lum = 0.299 * colour.r + 0.587 * colour.g + 0.114 * colour.b;
                    const Rgba ink = (colour.a < 128 || lum >= 128) ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
                    if (font.measure(cps, size) <= w)
                        font.draw(px, w, h, cps, size, ink);
                    else
                        std::fprintf(stderr, "%s:%d: note: label \"%s\" does not fit %dx%d; left out\n",
                                     manifest.c_str(), lineNo, label.c_str(), w, h);
                }
            }
            std::vector<uint8_t> png;
            if (!encodePng(px, w, h, &png)) return fail(manifest, lineNo, "PNG encoding failed");
            if (!writeFile(outDir + f[1], png)) return fail(manifest, lineNo, "cannot write " + outDir + f[1]);
            ++images;
        } else if (f[0] == "tone") {
            double seconds = 0, hz = 0;
            if (f.size() != 4) return fail(manifest, lineNo, "tone needs: relpath seconds hz");
            if (!safeRelPath(f[1])) return fail(manifest, lineNo, "bad relative path \"" + f[1] + "\"");
            if (!parseDouble(f[2], &seconds) || seconds <= 0 || seconds > kMaxToneSeconds)
                return fail(manifest, lineNo, "seconds must be in (0, 600]");
            if (!parseDouble(f[3], &hz) || hz <= 0 || hz >= kSampleRate / 2)
                return fail(manifest, lineNo, "hz must be in (0, 22050)");
            if (!writeFile(outDir + f[1], makeWav(seconds, hz)))
                return fail(manifest, lineNo, "cannot write " + outDir + f[1]);
            ++tones;
        } else {
            return fail(manifest, lineNo, "unknown kind \"" + f[0] + "\" (image or tone)");
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: assetgen <manifest.txt>... <output folder>\n");
        return 2;
    }
    std::string outDir = argv[argc - 1];
    if (!outDir.empty() && outDir.back() != '/') outDir += '/';
    Font font;
    bool warnedFont = false;
    int images = 0, tones = 0;
    for (int m = 1; m < argc - 1; ++m) {
        const int rc = runManifest(argv[m], outDir, font, warnedFont, images, tones);
        if (rc != 0) return rc;
    }
    std::printf("assetgen: %d images, %d tones in %s\n", images, tones, outDir.c_str());
    return 0;
}
