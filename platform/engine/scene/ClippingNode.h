// A node whose children show only where its stencil node draws (or, inverted, only where it does not).
//
// The stencil is not a child: it enters and exits with the clipping node and is drawn with the
// clipping node's transform, into the stencil buffer only. With an alpha threshold below 1 every
// sprite of the stencil's subtree draws, for the stencil pass only, through the alpha-test
// program ("ShaderPositionTextureColorAlphaTest"), so only texels with alpha above the threshold
// mark the stencil; at 1 (the default) the stencil's whole geometry marks it.
//
// Drawing goes through the render queue: a group command at the node's global z-order holds a
// custom command that sets the stencil up, the stencil's drawing, one that switches to drawing the
// content, the children (and the node's own draw), and one that puts the stencil state back as it
// was before. Each clipping node at nesting depth d owns bit d of the stencil buffer, cleared at the
// start of every use; its content is drawn where its bit and those of all enclosing clipping nodes
// are set, so nesting works up to the 8 bits of the stencil buffer (deeper nodes draw their content
// clipped by the enclosing ones only, their stencil hidden, with a log line). Without a stencil (or an invisible one)
// the node draws like a plain node; in a render texture made without a depth-stencil buffer there is nothing to test,
// and the content shows unclipped. A clipping node may be visited more than once before the renderer runs (into a
// render texture and on screen): each visit keeps its own commands, reused once they have run.
#pragma once

#include "engine/scene/Node.h"

#include <memory>
#include <utility>
#include <vector>

namespace eng {

class ProgramState;
class Sprite;

class ClippingNode : public Node {
  public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ClippingNode();
    ~ClippingNode() override;
    bool init() override;
    virtual bool init(Node* stencil);

    Node* getStencil() const { return m_stencil.get(); }
    // Retained; a running clipping node lets the old stencil exit and the new one enter.
    void setStencil(Node* stencil);
    // Texels with alpha at most the threshold leave the stencil unmarked (0..1; 1 = no test).
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return m_alphaThreshold; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  private:
    struct Use; // the commands and saved GL state of one visit
    Use* takeUse();
    // Run by the renderer, in this order.
    void beginStencil(Use& use);
    void beginContent(Use& use);
    void endClipping(Use& use);
    void swapStencilPrograms();
    void restoreStencilPrograms();

    RefPtr<Node> m_stencil;
    float m_alphaThreshold = 1;
    bool m_inverted = false;
    RefPtr<ProgramState> m_alphaTestState; // made on first use

    std::vector<std::unique_ptr<Use>> m_uses;
    std::vector<std::pair<Sprite*, ProgramState*>> m_swapped; // stencil sprites and their own states (retained)
    std::vector<Node*> m_walk;                                // reused by the walk over the stencil

    // Clipping nodes currently drawing, as the renderer runs them (one GL context per process).
    static int s_runningLayers;
};

} // namespace eng
