// XKPenDouble: a pen with a second pen inside. Every line and curve is drawn by both, each into its
// own line surface (setPenRender), so the painting canvas can lay the second brush's whole stroke
// over the first's. Size and draw step go to both; colour, opacity, rotation and blend settings,
// cloning and the colour backups act on the first brush only.
#pragma once

#include "framework/widgets/XKPen.h"

class XKPenDouble : public XKPen {
  public:
    // A pen from `file` with that brush opacity, and the second pen from `file2` (a child at z 1).
    // Null when either image cannot be loaded.
    static XKPenDouble* create(const char* file, unsigned char opacity, const char* file2);

    XKPen* getSecondPen() const { return m_secondPen; }
    // Line surfaces of the first and the second brush (not owned; null takes them away).
    void setPenRender(eng::RenderTexture* render1, eng::RenderTexture* render2);

    void beginDrawContinuousLine() override;
    void endDrawContinuousLine() override;
    void drawLine(const eng::Vec2& from, const eng::Vec2& to) override;
    void drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& p3) override;
    void drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& c, const eng::Vec2& p2) override;
    void setPenSize(float scale) override;
    float getPenSize() const override;
    void setDrawStep(int step) override;
    bool isDoublePen() const override { return true; }
    void resetBatchIndex() override;

  private:
    XKPen* m_secondPen = nullptr; // a child
};
