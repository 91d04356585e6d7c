/*
 * Draws a small node tree through two cameras and checks which nodes each one shows, under which
 * projection, and that the visiting camera and the matrix stack are put back afterwards. Each test
 * node only queues a command. When the renderer runs it, the node appends its letter to a shared
 * string and stores the projection then on top of the stack, so the string gives the draw order
 * and the matrix shows whose view was in force.
 */
#include "support/GLFixture.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/render/Camera.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Renderer.h"

#include <string>

using namespace eng;

namespace {

// Queues a custom command that records the node's label and the projection it runs under.
class LabelNode : public Node {
  public:
    static LabelNode* create(char label, std::string* log) {
        return eng::createAutoreleased<LabelNode>([&](LabelNode* n) {
            n->init();
            n->m_label = label;
            n->m_log = log;
            return true;
        });
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        m_cmd.init(m_globalZOrder, transform, flags);
        // The stack is read inside the callback, so the stored matrix is the one in force when the
        // command runs, not when it is queued. The callback keeps a raw pointer to the node, which
        // must therefore outlive the queued command.
        m_cmd.func = [this, renderer] {
            *m_log += m_label;
            seenProjection = renderer->getMatrixStack().top(MatrixStackType::Projection);
        };
        renderer->addCommand(&m_cmd);
    }
    Mat4 seenProjection;

  private:
    char m_label = '?';
    std::string* m_log = nullptr;
    CustomCommand m_cmd;
};

using CameraTest = GLFixture;

} // namespace

TEST_F(CameraTest, DrawsOnlyNodesWhoseMaskHasItsFlag) {
    std::string log;
    Node* root = LabelNode::create('r', &log);
    LabelNode* hidden = LabelNode::create('h', &log);
    hidden->setCameraMask(static_cast<unsigned short>(CameraFlag::USER1), false);
    LabelNode* childOfHidden = LabelNode::create('c', &log); // keeps mask 1: still drawn
    hidden->addChild(childOfHidden);
    root->addChild(hidden);
    root->addChild(LabelNode::create('v', &log));

    Renderer& r = Renderer::instance();
    Camera* cam = Camera::getDefaultCamera(Size(1363, 768));
    EXPECT_EQ(cam->getCameraFlag(), 1);
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    cam->visit(root, &r);
    // The skipped parent does not prune its subtree: c still appears, in its place between r and
    // v.
    EXPECT_EQ(log, "rcv");
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr); // restored after the visit
    EXPECT_EQ(Node::getVisitingCameraFlag(), 1);
    EXPECT_EQ(childOfHidden->seenProjection, MatrixStack::projection2D(1363, 768));

    log.clear();
    Camera* user = Camera::createOrthographic(100, 100, -1, 1);
    ASSERT_NE(user, nullptr);
    user->setCameraFlag(CameraFlag::USER1);
    EXPECT_TRUE(user->sees(hidden));
    EXPECT_FALSE(user->sees(childOfHidden));
    user->visit(root, &r);
    EXPECT_EQ(log, "h");
    EXPECT_EQ(hidden->seenProjection, Mat4::orthographic(0, 100, 0, 100, -1, 1));
    // The camera's projection was popped again.
    EXPECT_EQ(r.getMatrixStack().top(MatrixStackType::Projection), MatrixStack::projection2D(1363, 768));

    LogCapture quiet;
    // An orthographic matrix divides by the width, so a width of 0 has no valid result.
    EXPECT_EQ(Camera::createOrthographic(0, 100, -1, 1), nullptr);
}
