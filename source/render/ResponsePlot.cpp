/*
 * Draws measured responses into a fixed-size image. Frequency runs on a log axis from 20 Hz to 20
 * kHz across the plot area, and level runs linearly from minimumDb to maximumDb. draw paints the
 * background, the title and the grid, then clips to the plot area while drawCurve strokes each
 * response. It then restores the clip and draws the legend over the plot area's top-left corner.
 * Every pixel position comes from frequencyToX and decibelsToY, which both derive from plotArea,
 * so the grid, the curves and the labels share one layout.
 */
#include "ResponsePlot.h"

#include <cmath>

namespace vorn::render
{
namespace
{
// Vertical lines and labels at fixed frequencies from 20 Hz to 20 kHz, drawn below the plot area.
// Then a horizontal line every 6 dB, labelled to the left of the area.
void drawGrid (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setFont (15.0f);

    for (auto frequency : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
    {
        const auto x = ResponsePlot::frequencyToX (frequency);
        g.setColour (ResponsePlot::gridColour);
        g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getBottom());

        const auto label = frequency >= 1000.0 ? juce::String (frequency / 1000.0) + "k" : juce::String (frequency);
        g.setColour (ResponsePlot::textColour);
        g.drawText (label, juce::Rectangle<float> (x - 30.0f, area.getBottom() + 6.0f, 60.0f, 18.0f), juce::Justification::centred);
    }

    // From −36 to +36 in steps of 6 gives 13 lines. Each value is an exact double, so the test for
    // 0.0 holds on the middle line, which is drawn brighter.
    for (auto decibels = ResponsePlot::minimumDb; decibels <= ResponsePlot::maximumDb; decibels += 6.0)
    {
        const auto y = ResponsePlot::decibelsToY (decibels);
        g.setColour (decibels == 0.0 ? ResponsePlot::textColour.withAlpha (0.5f) : ResponsePlot::gridColour);
        g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());

        g.setColour (ResponsePlot::textColour);
        g.drawText ((decibels > 0.0 ? "+" : "") + juce::String (static_cast<int> (decibels)),
                    juce::Rectangle<float> (area.getX() - 58.0f, y - 9.0f, 50.0f, 18.0f), juce::Justification::centredRight);
    }

    g.setColour (ResponsePlot::textColour);
    g.drawText ("Hz", juce::Rectangle<float> (area.getRight() - 40.0f, area.getBottom() + 26.0f, 40.0f, 18.0f), juce::Justification::centredRight);
    g.drawText ("dB", juce::Rectangle<float> (area.getX() - 58.0f, area.getY() - 30.0f, 50.0f, 18.0f), juce::Justification::centredRight);
}

// The member pointer chooses wetDb or blendedDb, so one routine strokes either curve.
void drawCurve (juce::Graphics& g, const std::vector<ResponseMeasurement::Point>& points,
                double ResponseMeasurement::Point::* member, juce::Colour colour, float thickness)
{
    juce::Path path;

    for (const auto& point : points)
    {
        const auto x = ResponsePlot::frequencyToX (point.frequency);
        // Values are clamped to 6 dB beyond the scale so they go just past the edge, where the
        // clip hides them. The −200 dB floor from gainsDb is drawn at −42.
        const auto y = ResponsePlot::decibelsToY (juce::jlimit (ResponsePlot::minimumDb - 6.0, ResponsePlot::maximumDb + 6.0, point.*member));

        // The first point starts the path and each later point adds a line to it; with no points
        // the path stays empty.
        if (&point == &points.front())
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

struct LegendEntry
{
    juce::Colour colour;
    juce::String text;
};

// One row per entry, each 24 px below the last, starting 14 px inside the plot area's top: a 26×3
// swatch, then the text.
void drawLegend (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<LegendEntry>& entries)
{
    auto row = juce::Rectangle<float> (area.getX() + 16.0f, area.getY() + 14.0f, 360.0f, 20.0f);
    g.setFont (16.0f);

    for (const auto& entry : entries)
    {
        g.setColour (entry.colour);
        g.fillRect (row.withWidth (26.0f).withSizeKeepingCentre (26.0f, 3.0f));
        g.setColour (ResponsePlot::textColour);
        g.drawText (entry.text, row.withTrimmedLeft (36.0f), juce::Justification::centredLeft);
        row.translate (0.0f, 24.0f);
    }
}

juce::String kilohertz (double sampleRate)
{
    return juce::String (sampleRate / 1000.0) + " kHz";
}

// The Analog curve is always named. The Classic curve is named only when several rates are
// compared. The rates are listed in kHz, in the order given.
juce::String titleOf (const std::vector<ResponsePlot::Measured>& responses, CurveMode curveMode)
{
    juce::StringArray rates;
    for (const auto& response : responses)
        rates.add (juce::String (response.sampleRate / 1000.0));

    // One Classic rate keeps the title it always had.
    auto title = juce::String ("Vorn " VORN_VERSION_STRING " magnitude response");
    if (curveMode == CurveMode::analog)
        title << ", Analog curve,";
    else if (responses.size() > 1)
        title << ", Classic curve,";
    return title << " at " << rates.joinIntoString (", ") << " kHz";
}

juce::String skimmingText (float skimmingPercent)
{
    return "Skimming " + juce::String (juce::roundToInt (skimmingPercent)) + " %";
}
} // namespace

// With the 1200×600 picture: x 80, y 60, width 1080, height 470. That leaves 70 px below the
// bottom at 530 for the frequency labels.
juce::Rectangle<float> ResponsePlot::plotArea()
{
    return { 80.0f, 60.0f, static_cast<float> (width) - 120.0f, static_cast<float> (height) - 130.0f };
}

float ResponsePlot::frequencyToX (double frequency)
{
    const auto area = plotArea();
    // Three decades: 20 Hz gives 0 and 20 kHz gives 1. About 632 Hz gives 0.5, so x = 80 + 540 =
    // 620.
    const auto proportion = std::log (frequency / 20.0) / std::log (1000.0);
    return area.getX() + static_cast<float> (proportion) * area.getWidth();
}

float ResponsePlot::decibelsToY (double decibels)
{
    const auto area = plotArea();
    // 0 dB is halfway between −36 and +36, so y = 530 − 235 = 295.
    const auto proportion = (decibels - minimumDb) / (maximumDb - minimumDb);
    return area.getBottom() - static_cast<float> (proportion) * area.getHeight();
}

juce::Colour ResponsePlot::rateColour (size_t index)
{
    static const juce::Colour colours[] { wetColour, juce::Colour (0xffe0b24f), juce::Colour (0xff6fa8e0), juce::Colour (0xffe06f8a),
                                          juce::Colour (0xffb48ae0), blendColour, juce::Colour (0xff9ad65c), juce::Colour (0xffe0866f) };
    // The index wraps around the eight colours, so any index gets one; a ninth rate reuses the
    // first colour.
    return colours[index % std::size (colours)];
}

juce::Image ResponsePlot::draw (const std::vector<Measured>& responses, float skimmingPercent, CurveMode curveMode)
{
    // ARGB image cleared to transparent before the background fill.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto area = plotArea();

    g.fillAll (background);
    g.setColour (background.brighter (0.15f));
    g.fillRect (area);

    g.setColour (textColour);
    g.setFont (22.0f);
    g.drawText (titleOf (responses, curveMode), juce::Rectangle<float> (area.getX(), 14.0f, area.getWidth(), 30.0f),
                juce::Justification::centredLeft);

    drawGrid (g, area);

    std::vector<LegendEntry> legend;
    // Saves the clip before the curves are drawn, so the legend drawn after restoreState can
    // overlap the plot area's edge.
    g.saveState();
    g.reduceClipRegion (area.toNearestInt());

    if (responses.size() == 1)
    {
        const auto& points = responses.front().points;
        // The blend is drawn first so the thicker wet curve lies on top of it.
        if (skimmingPercent < 100.0f)
            drawCurve (g, points, &ResponseMeasurement::Point::blendedDb, blendColour, 2.0f);
        drawCurve (g, points, &ResponseMeasurement::Point::wetDb, wetColour, 3.0f);

        legend.push_back ({ wetColour, "Wet path (curve + 120 Hz high-pass)" });
        if (skimmingPercent < 100.0f)
            legend.push_back ({ blendColour, "Output at " + skimmingText (skimmingPercent) });
    }
    else
    {
        for (size_t i = 0; i < responses.size(); ++i)
        {
            // With several rates each curve is blendedDb, which equals wetDb at 100 % because
            // measure reuses the wet values.
            drawCurve (g, responses[i].points, &ResponseMeasurement::Point::blendedDb, rateColour (i), 2.0f);
            legend.push_back ({ rateColour (i), kilohertz (responses[i].sampleRate) + (skimmingPercent < 100.0f ? ", output at " + skimmingText (skimmingPercent) : juce::String()) });
        }
    }

    g.restoreState();
    drawLegend (g, area, legend);
    return image;
}
} // namespace vorn::render
