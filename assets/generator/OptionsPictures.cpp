// The pictures of the preferences dialog's page buttons: one small light sign per page on a
// transparent ground, drawn over the button's own face.
#include "AssetGenerator.h"

namespace vux::assets
{
namespace
{
const juce::Colour ink (0xffe6e9ee);
const juce::Colour accent (0xfff0a030);

// Rounds joints and ends. Callers pass a fraction of the picture's size, so line widths scale with
// it.
juce::PathStrokeType stroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

/** A cog wheel: eight teeth round a ring. */
void drawGeneral (juce::Graphics& g, float s)
{
    g.setColour (ink);
    const auto c = s * 0.5f;

    // The same tooth, standing at the top centre, is turned about the middle in steps of 45
    // degrees. It reaches down to 0.26 of the size, while the ring's outer edge lies at 0.18, so
    // the two overlap without a gap.
    for (int i = 0; i < 8; ++i)
    {
        juce::Path tooth;
        tooth.addRectangle (c - s * 0.07f, s * 0.06f, s * 0.14f, s * 0.2f);
        tooth.applyTransform (juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 4.0f, c, c));
        g.fillPath (tooth);
    }

    g.drawEllipse (s * 0.24f, s * 0.24f, s * 0.52f, s * 0.52f, s * 0.12f);
}

/** A loudspeaker with two sound waves. */
void drawAudio (juce::Graphics& g, float s)
{
    g.setColour (ink);
    juce::Path speaker;
    speaker.startNewSubPath (s * 0.12f, s * 0.38f);
    speaker.lineTo (s * 0.28f, s * 0.38f);
    speaker.lineTo (s * 0.48f, s * 0.2f);
    speaker.lineTo (s * 0.48f, s * 0.8f);
    speaker.lineTo (s * 0.28f, s * 0.62f);
    speaker.lineTo (s * 0.12f, s * 0.62f);
    speaker.closeSubPath();
    g.fillPath (speaker);

    for (int i = 0; i < 2; ++i)
    {
        juce::Path wave;
        // Radii of 0.14 and 0.28 of the size. Arc angles run clockwise from the top, so 0.8 to
        // 2.35 is centred on about a quarter turn and the waves open to the right.
        const auto r = s * (0.14f + 0.14f * (float) i);
        wave.addCentredArc (s * 0.5f, s * 0.5f, r, r, 0.0f, 0.8f, 2.35f, true);
        g.strokePath (wave, stroke (s * 0.07f));
    }
}

/** A transmitter mast sending rings. */
void drawOsc (juce::Graphics& g, float s)
{
    g.setColour (ink);
    g.fillEllipse (s * 0.42f, s * 0.36f, s * 0.16f, s * 0.16f);
    juce::Path mast;
    mast.startNewSubPath (s * 0.5f, s * 0.5f);
    mast.lineTo (s * 0.35f, s * 0.9f);
    // Going back to the top with a new sub-path gives two separate legs, with no joint between
    // them.
    mast.startNewSubPath (s * 0.5f, s * 0.5f);
    mast.lineTo (s * 0.65f, s * 0.9f);
    g.strokePath (mast, stroke (s * 0.07f));

    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 2; ++i)
        {
            juce::Path ring;
            const auto r = s * (0.2f + 0.14f * (float) i);
            // A quarter turn left or right of the top; the arcs reach 0.6 radians either way from
            // there. Their centre at 0.44 of the height is that of the dot.
            const auto centre = (float) side * juce::MathConstants<float>::halfPi;
            ring.addCentredArc (s * 0.5f, s * 0.44f, r, r, 0.0f, centre - 0.6f, centre + 0.6f, true);
            g.strokePath (ring, stroke (s * 0.06f));
        }
}

/** A five-pin MIDI socket. */
void drawMidiSocket (juce::Graphics& g, float s)
{
    g.setColour (ink);
    g.drawEllipse (s * 0.1f, s * 0.1f, s * 0.8f, s * 0.8f, s * 0.08f);
    const auto c = s * 0.5f, r = s * 0.25f, pin = s * 0.1f;

    for (int i = 0; i < 5; ++i)
    {
        // Runs from pi to two pi in steps of 45 degrees. With y pointing down this is the upper
        // half circle: left, over the top at i = 2, to the right.
        const auto angle = juce::MathConstants<float>::pi * (1.0f + (float) i * 0.25f);
        g.fillEllipse (c + r * std::cos (angle) - pin * 0.5f, c + r * std::sin (angle) - pin * 0.5f, pin, pin);
    }

    // The key at the top of the socket ends at 0.2 of the height, just where the top pin begins
    // (0.5 - 0.25 - 0.05).
    g.fillRect (c - s * 0.08f, s * 0.12f, s * 0.16f, s * 0.08f);
}

/** A MIDI socket with a globe's meridian: mappings that apply to the whole program. */
void drawGlobalMidi (juce::Graphics& g, float s)
{
    // The socket comes first because it sets its own colour; the accent dot then goes into the
    // middle, which the pins leave free.
    drawMidiSocket (g, s);
    g.setColour (accent);
    g.fillEllipse (s * 0.42f, s * 0.42f, s * 0.16f, s * 0.16f);
}

/** A red record dot in a ring. */
void drawRecording (juce::Graphics& g, float s)
{
    g.setColour (ink);
    g.drawEllipse (s * 0.1f, s * 0.1f, s * 0.8f, s * 0.8f, s * 0.07f);
    g.setColour (juce::Colour (0xffe03a3a));
    g.fillEllipse (s * 0.26f, s * 0.26f, s * 0.48f, s * 0.48f);
}

/** A list of songs: numbered lines. */
void drawSetlist (juce::Graphics& g, float s)
{
    for (int i = 0; i < 4; ++i)
    {
        const auto y = s * (0.18f + 0.2f * (float) i);
        // The second row stands out in the accent colour, like a chosen song.
        g.setColour (i == 1 ? accent : ink);
        g.fillEllipse (s * 0.1f, y, s * 0.12f, s * 0.12f);
        // The bar is 0.08 high against the bullet's 0.12, so the 0.02 offset lines up their
        // middles.
        g.fillRoundedRectangle (s * 0.3f, y + s * 0.02f, s * 0.6f, s * 0.08f, s * 0.03f);
    }
}

/** Three faders at different heights. */
void drawAdvanced (juce::Graphics& g, float s)
{
    // Top edges of the caps as fractions of the size, measured downward: 0.3 is the highest fader.
    // One entry per turn of the loop.
    const float caps[] = { 0.3f, 0.62f, 0.45f };

    for (int i = 0; i < 3; ++i)
    {
        const auto x = s * (0.22f + 0.28f * (float) i);
        // The track is drawn first and paler, so the solid cap covers it.
        g.setColour (ink.withAlpha (0.6f));
        g.fillRect (x - s * 0.025f, s * 0.1f, s * 0.05f, s * 0.8f);
        g.setColour (ink);
        g.fillRoundedRectangle (x - s * 0.1f, s * caps[i], s * 0.2f, s * 0.12f, s * 0.03f);
    }
}

/** Braces round a dot: a script. */
void drawScripting (juce::Graphics& g, float s)
{
    g.setColour (ink);

    for (int side = -1; side <= 1; side += 2)
    {
        // Mirrors the brace about the middle. For the left one the ends are at 0.32, the upright
        // at 0.2 and the point at 0.12; for the right one at 0.68, 0.8 and 0.88.
        const auto x = s * 0.5f + (float) side * s * 0.3f, inner = s * 0.5f + (float) side * s * 0.18f;
        juce::Path brace;
        brace.startNewSubPath (inner, s * 0.14f);
        brace.quadraticTo (x, s * 0.14f, x, s * 0.3f);
        brace.lineTo (x, s * 0.42f);
        brace.quadraticTo (x, s * 0.5f, x + (float) side * s * 0.08f, s * 0.5f);
        brace.quadraticTo (x, s * 0.5f, x, s * 0.58f);
        brace.lineTo (x, s * 0.7f);
        brace.quadraticTo (x, s * 0.86f, inner, s * 0.86f);
        g.strokePath (brace, stroke (s * 0.07f));
    }

    g.setColour (accent);
    g.fillEllipse (s * 0.42f, s * 0.42f, s * 0.16f, s * 0.16f);
}

void addIcon (std::vector<Asset>& assets, const char* name, int size, void (*draw) (juce::Graphics&, float))
{
    // Nothing is drawn here. The size and the function pointer are copied into the asset, which
    // outlives this call, and the drawing happens when the generator calls make. That may be on
    // several threads at once, so the draw functions must not share state that changes; they only
    // read the two colours.
    assets.push_back ({ name, [size, draw] { return picture (size, size, [size, draw] (juce::Graphics& g) { draw (g, (float) size); }); } });
}
} // namespace

void addOptionsAssets (std::vector<Asset>& assets)
{
    addIcon (assets, "options_general.png", 32, drawGeneral);
    addIcon (assets, "options_audio.png", 32, drawAudio);
    addIcon (assets, "options_osc.png", 32, drawOsc);
    addIcon (assets, "options_global_midi.png", 32, drawGlobalMidi);
    addIcon (assets, "options_recording.png", 32, drawRecording);
    addIcon (assets, "options_setlist.png", 32, drawSetlist);
    addIcon (assets, "options_advanced.png", 32, drawAdvanced);
    // Drawn smaller than the other page signs. The same function also serves as the base of the
    // global MIDI sign, which works because its measures are fractions of the size.
    addIcon (assets, "options_midi_ports.png", 24, drawMidiSocket);
    addIcon (assets, "options_scripting.png", 32, drawScripting);
}

} // namespace vux::assets
