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
// are set, so nesting works up to the 8 bits of the stencil buffer (deeper nodes draw unclipped,
// with a log line). Without a stencil (or an invisible one) the node draws like a plain node.
// A clipping node is visited once per render run (its commands are members).
#pragma once

#include "engine/render/CustomCommand.h"
#include "engine/render/GroupCommand.h"
#include "engine/scene/Node.h"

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

    Node* getStencil() const { return m_stencil; }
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
    // Run by the renderer, in this order.
    void beginStencil();
    void beginContent();
    void endClipping();
    void swapStencilPrograms();
    void restoreStencilPrograms();

    Node* m_stencil = nullptr; // retained
    float m_alphaThreshold = 1;
    bool m_inverted = false;
    ProgramState* m_alphaTestState = nullptr; // retained, made on first use

    GroupCommand m_group;
    CustomCommand m_beginStencil, m_beginContent, m_end;
    std::vector<std::pair<Sprite*, ProgramState*>> m_swapped; // stencil sprites and their own states (retained)
    std::vector<Node*> m_walk;                                 // reused by the walk over the stencil

    // Stencil state saved by beginStencil and put back by endClipping.
    int m_layer = -1; // -1: this use draws unclipped (too deep)
    bool m_savedTest = false;
    int m_savedWriteMask = 0, m_savedFunc = 0, m_savedRef = 0, m_savedValueMask = 0;
    int m_savedFail = 0, m_savedDepthFail = 0, m_savedDepthPass = 0;
    bool m_savedDepthWrite = true;

    // Clipping nodes currently drawing, as the renderer runs them (one GL context per process).
    static int s_runningLayers;
};

} // namespace eng
