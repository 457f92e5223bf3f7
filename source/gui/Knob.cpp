/*
 * Draws and drives a rotary knob placed around a fixed centre in editor pixels. drawKnobFace
 * layers a shadow, body, knurled rim, groove, turned cap, a 33-tick scale lit up to the value, and
 * the pointer, all scaled from the radius. Knob is a Slider that sizes its bounds from that centre
 * and radius, converts the centre to local coordinates for painting and hit testing, and handles
 * drags and the wheel itself. The static proportionAfterDrag and proportionAfterWheel do that
 * arithmetic on a proportion from 0 to 1. A drag keeps an unsnapped proportion between events,
 * moves the mouse without bounds, and puts the pointer back where it started on release.
 */
#include "Knob.h"

#include "GuiConstants.h"

#include <cmath>

namespace vorn::gui
{
namespace
{
// Angle 0 points straight up and grows clockwise, since screen y grows downward. Example: an angle
// of pi/2 gives (cx + radius, cy).
juce::Point<float> onCircle (float cx, float cy, float angle, float radius)
{
    return { cx + std::sin (angle) * radius, cy - std::cos (angle) * radius };
}

juce::Rectangle<float> circle (float cx, float cy, float radius)
{
    return { cx - radius, cy - radius, 2.0f * radius, 2.0f * radius };
}

void drawRadialLine (juce::Graphics& g, float cx, float cy, float angle, float from, float to, float thickness)
{
    g.drawLine ({ onCircle (cx, cy, angle, from), onCircle (cx, cy, angle, to) }, thickness);
}

void drawShadow (juce::Graphics& g, float cx, float cy, float r)
{
    // The shadow reaches at least 4 px past the knob. Example with r = 40: s is 44.4 and the dark
    // stop sits at 38/44.4, about 0.86. Below r = 2 that stop would be negative, hence the clamp.
    const auto s = r + juce::jmax (0.11f * r, 4.0f);
    juce::ColourGradient shadow (juce::Colours::transparentBlack, cx, cy, juce::Colours::transparentBlack, cx, cy - s, true);
    shadow.addColour (juce::jlimit (0.01, 0.99, static_cast<double> ((r - 2.0f) / s)), juce::Colour (0xf0000000));
    shadow.addColour (1.0, juce::Colours::transparentBlack);
    g.setGradientFill (shadow);
    g.fillEllipse (circle (cx, cy, s));
}

void drawBody (juce::Graphics& g, float cx, float cy, float r)
{
    juce::ColourGradient body (juce::Colour (0xff464646), cx - r, cy - r, juce::Colour (0xff323232), cx + r, cy + r, false);
    body.addColour (0.35, juce::Colour (0xff222222));
    body.addColour (0.65, juce::Colour (0xff181818));
    g.setGradientFill (body);
    g.fillEllipse (circle (cx, cy, r));
}

void drawKnurledRim (juce::Graphics& g, float cx, float cy, float r)
{
    // The ridge count is 1.7 r, limited to 48 to 160, so r = 40 gives 68 ridges. |sin 5t| repeats
    // ten times around the circle, so the greys from 26 to 44 form ten bright bands.
    const auto ridges = static_cast<int> (juce::jlimit (48.0f, 160.0f, 1.7f * r));
    for (auto i = 0; i < ridges; ++i)
    {
        const auto t = static_cast<float> (i) / static_cast<float> (ridges) * 6.2831855f;
        const auto grey = static_cast<juce::uint8> (std::abs (std::sin (5.0f * t)) * 18.0f + 26.0f);
        g.setColour (juce::Colour (grey, grey, grey));
        drawRadialLine (g, cx, cy, t, 0.905f * r, 0.992f * r, 0.6f);
    }
}

void drawRimGroove (juce::Graphics& g, float cx, float cy, float r)
{
    // The groove at 0.882 r lies between the cap's edge (0.82 r) and the inner end of the ridges
    // (0.905 r).
    const auto groove = circle (cx, cy, 0.882f * r);
    g.setColour (juce::Colour (0xff020604));
    g.drawEllipse (groove, 2.2f);
    g.setColour (juce::Colour (0x405a5a5a));
    g.drawEllipse (groove, 0.4f);
}

void drawCap (juce::Graphics& g, float cx, float cy, float r)
{
    const auto cr = 0.82f * r;
    const auto cap = circle (cx, cy, cr);

    // The clip to the cap keeps the rings and the sheen inside it, and the saved state lifts the
    // clip on return.
    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path capShape;
    capShape.addEllipse (cap);
    g.reduceClipRegion (capShape);

    g.setColour (juce::Colour (0xff1e1e1e));
    g.fillEllipse (cap);

    // Turned rings.
    const auto rings = static_cast<int> (juce::jlimit (12.0f, 38.0f, 0.5f * cr));
    // Example with r = 40: cr is 32.8, which gives 16 rings about 2 px apart, each in a grey
    // between 24 and 33.
    for (auto k = 1; k <= rings; ++k)
    {
        const auto grey = static_cast<juce::uint8> (static_cast<int> ((std::sin (0.72f * static_cast<float> (k)) * 0.5f + 0.5f) * 9.0f + 8.0f) + 16);
        g.setColour (juce::Colour (grey, grey, grey).withAlpha (0.44f));
        g.drawEllipse (circle (cx, cy, static_cast<float> (k) / static_cast<float> (rings) * cr), 0.42f);
    }

    // A faint light spot above left of the centre.
    const auto hx = cx - 0.3f * cr, hy = cy - 0.32f * cr;
    juce::ColourGradient sheen (juce::Colour (0x0dffffff), hx, hy, juce::Colours::transparentWhite, hx, hy + 1.1f * cr, true);
    sheen.addColour (0.6, juce::Colours::transparentWhite);
    g.setGradientFill (sheen);
    g.fillEllipse (cap);
}

void drawScale (juce::Graphics& g, juce::Colour base, bool highlighted, float cx, float cy, float r,
                float proportion, float startAngle, float span)
{
    const auto wideGlow = base.withAlpha (highlighted ? 0.16f : 0.11f);
    const auto narrowGlow = base.withAlpha (highlighted ? 0.4f : 0.3f);
    const auto core = highlighted ? base.brighter (0.15f) : base;
    const auto centreLine = base.brighter (0.6f).withAlpha (0.62f);
    const auto unlit = base.withMultipliedBrightness (0.34f).withMultipliedSaturation (0.9f).withAlpha (0.9f);

    const auto majorWidth = juce::jmax (0.0383f * r, 1.6f);
    const auto minorWidth = juce::jmax (0.0213f * r, 1.0f);

    // There are 33 ticks at steps of 1/32, so the last tick sits exactly at the end angle. Every
    // fourth tick is a long major one, which gives 9 majors reaching 1.511 r against 1.255 r, and
    // all ticks start at 1.149 r.
    for (auto i = 0; i <= 32; ++i)
    {
        const auto f = static_cast<float> (i) * 0.03125f;
        const auto angle = startAngle + f * span;
        const auto major = i % 4 == 0;
        const auto outer = (major ? 1.511f : 1.255f) * r;
        const auto w = major ? majorWidth : minorWidth;
        const auto inner = 1.149f * r;

        // The tolerance lights a tick as soon as the value reaches it despite rounding.
        if (f <= proportion + 0.01f)
        {
            // A lit tick is four strokes, widest and faintest first, ending in a thin bright line
            // down its middle.
            g.setColour (wideGlow);
            drawRadialLine (g, cx, cy, angle, inner, outer, 0.106f * r + w);
            g.setColour (narrowGlow);
            drawRadialLine (g, cx, cy, angle, inner, outer, 0.043f * r + w);
            g.setColour (core);
            drawRadialLine (g, cx, cy, angle, inner, outer, w);
            g.setColour (centreLine);
            drawRadialLine (g, cx, cy, angle, inner, outer, 0.36f * w);
        }
        else
        {
            g.setColour (unlit);
            drawRadialLine (g, cx, cy, angle, inner, outer, w);
        }
    }
}

void drawPointer (juce::Graphics& g, float cx, float cy, float r, float angle)
{
    // The pointer is 0.99 of the cap radius, so it ends just inside the cap. Its last, finest
    // stroke is inset 1 px at each end.
    const auto length = 0.99f * 0.82f * r;

    g.setColour (juce::Colour (0x17fff8b9));
    drawRadialLine (g, cx, cy, angle, 0.0f, length, juce::jmax (0.128f * r, 3.0f));
    g.setColour (juce::Colour (0x33faeeb9));
    drawRadialLine (g, cx, cy, angle, 0.0f, length, juce::jmax (0.064f * r, 2.0f));
    g.setColour (juce::Colour (0xf7f4ecc8));
    drawRadialLine (g, cx, cy, angle, 0.0f, length, juce::jmax (0.04f * r, 1.6f));
    g.setColour (juce::Colour (0x7afffff0));
    drawRadialLine (g, cx, cy, angle, 1.0f, length - 1.0f, juce::jmax (0.0138f * r, 1.0f));
}
} // namespace

void drawKnobFace (juce::Graphics& g, juce::Colour baseColour, bool highlighted, float cx, float cy, float r,
                   float proportion, float startAngle, float endAngle)
{
    // The proportion is clamped to 0..1, so the pointer and the lit ticks never pass the end
    // angles.
    const auto pc = juce::jlimit (0.0f, 1.0f, proportion);
    const auto span = endAngle - startAngle;

    drawShadow (g, cx, cy, r);
    drawBody (g, cx, cy, r);
    drawKnurledRim (g, cx, cy, r);
    drawRimGroove (g, cx, cy, r);
    drawCap (g, cx, cy, r);
    drawScale (g, baseColour, highlighted, cx, cy, r, pc, startAngle, span);
    drawPointer (g, cx, cy, r, startAngle + pc * span);
}

Knob::Knob (float centreXToUse, float centreYToUse, float radiusToUse)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      centreX (centreXToUse),
      centreY (centreYToUse),
      radius (radiusToUse)
{
    // Room for the longest scale ticks (1.511 x radius) and a 14 px margin.
    const auto half = static_cast<int> (std::ceil (radius * 1.511f + 14.0f));
    // Example with r = 40: 40 x 1.511 + 14 is 74.44, rounded up to 75, which gives a 150 x 150
    // square centred on the knob. Painting unclipped relies on everything drawn staying inside
    // these bounds, which this margin provides.
    setBounds (static_cast<int> (centreX) - half, static_cast<int> (centreY) - half, 2 * half, 2 * half);
    setRepaintsOnMouseActivity (true);
    setPaintingIsUnclipped (true);
    setScrollWheelEnabled (true);
}

Knob::~Knob() = default;

juce::Point<float> Knob::localCentre() const
{
    return { centreX - static_cast<float> (getX()), centreY - static_cast<float> (getY()) };
}

double Knob::proportionAfterDrag (double proportion, juce::Point<float> from, juce::Point<float> to, bool fine)
{
    // Only motion counts: one pixel up counts in full, one pixel right counts half, and down or
    // left subtract. Example: 26 px up and 10 px right give 31, which adds about 0.119 normally
    // and about 0.019 with Shift.
    const auto dx = to.x - from.x;
    const auto dy = from.y - to.y;
    const auto distance = dx * 0.5f + dy;
    const auto pixelsForFullRange = fine ? 1600.0 : 260.0;
    return juce::jlimit (0.0, 1.0, proportion + static_cast<double> (distance) / pixelsForFullRange);
}

std::optional<double> Knob::proportionAfterWheel (double proportion, const juce::MouseWheelDetails& wheel,
                                                  bool fine, double minimumStep)
{
    // The axis with the larger delta is used, with the horizontal delta's sign flipped. A zero
    // delta returns nothing, so no gesture and no value change follow.
    auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        delta = -delta;

    if (delta == 0.0f)
        return std::nullopt;

    // A step is never smaller than one interval as a proportion. Example: for 0..100 in steps of
    // 1, the minimum is 0.01, so a fine delta of 0.05 (0.001) still moves by 0.01.
    const auto step = juce::jmax (std::abs (static_cast<double> (delta) * (fine ? 0.02 : 0.12)), minimumStep);
    return juce::jlimit (0.0, 1.0, proportion + (delta > 0.0f ? step : -step));
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);

    // The second press of a double-click resets (in the base) and starts no drag.
    if (e.getNumberOfClicks() <= 1 && e.mods.isLeftButtonDown())
    {
        dragging = true;
        // The drag starts from the current value's proportion and then accumulates unsnapped.
        dragProportion = valueToProportionOfLength (getValue());
        // Screen positions are used because unbounded movement lets the mouse go past the
        // component and the screen.
        lastDragPosition = dragStartPosition = e.source.getScreenPosition();
        e.source.enableUnboundedMouseMovement (true, false);
    }
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    // Presses that started no drag (other buttons, the second press of a double-click) move
    // nothing, and the base's drag handling never runs.
    if (! dragging)
        return;

    // The drag keeps its own exact proportion and only what is set snaps to
    // the interval: the value then follows the path of the hand, however
    // many mouse events carry it (steps smaller than an interval add up).
    const auto position = e.source.getScreenPosition();
    dragProportion = proportionAfterDrag (dragProportion, lastDragPosition, position, e.mods.isShiftDown());
    lastDragPosition = position;
    setValue (proportionOfLengthToValue (dragProportion), juce::sendNotificationSync);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        dragging = false;
        e.source.enableUnboundedMouseMovement (false, false);
        // Returns the pointer to where the press began, since unbounded movement left it
        // elsewhere.
        juce::Desktop::setMousePosition (dragStartPosition.roundToInt());
    }

    // The base is called after the drag state is cleared, so its own mouse-up handling comes last.
    juce::Slider::mouseUp (e);
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel is ignored while any button is held, so it cannot fight a drag in progress.
    if (e.mods.isAnyMouseButtonDown())
        return;

    // Example: a 0..100 range with an interval of 0.5 gives a minimum step of 0.005.
    const auto minimumStep = getInterval() / (getMaximum() - getMinimum());
    const auto proportion = proportionAfterWheel (valueToProportionOfLength (getValue()), wheel,
                                                  e.mods.isShiftDown(), minimumStep);
    if (! proportion)
        return;

    // One wheel event is one change gesture for the host.
    const ScopedDragNotification gesture (*this);
    setValue (proportionOfLengthToValue (*proportion), juce::sendNotificationSync);
}

bool Knob::hitTest (int x, int y)
{
    const auto centre = localCentre();
    // Clicks count within 1.35 r of the centre, inside the longest ticks at 1.511 r. Example with
    // r = 40: 54 px, so the corners of the square bounds let clicks pass through.
    return std::hypot (static_cast<float> (x) - centre.x, static_cast<float> (y) - centre.y) <= radius * 1.35f;
}

void Knob::paint (juce::Graphics& g)
{
    const auto centre = localCentre();
    const auto rotary = getRotaryParameters();
    // The scale is drawn as highlighted only while the mouse is over the knob or dragging it, and
    // only if the knob is enabled.
    drawKnobFace (g, accentColour, isMouseOverOrDragging() && isEnabled(), centre.x, centre.y, radius,
                  static_cast<float> (valueToProportionOfLength (getValue())), rotary.startAngleRadians, rotary.endAngleRadians);
}
} // namespace vorn::gui
