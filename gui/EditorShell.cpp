#include "EditorShell.h"

#include "core/Diagnostics.h"
#include "core/UserFolder.h"

namespace qo::gui
{

namespace
{
    constexpr float minScale = 0.75f;
    constexpr float maxScale = 2.0f;
    constexpr int headerHeight = 56;
    constexpr int bottomBarHeight = 44;
    constexpr int cornerSize = 16;
    constexpr int cornerInset = 18;
    constexpr int heartbeatMs = 500;
    constexpr int scaleSaveDelayMs = 600;

    juce::String tooltipOf (juce::Component& c)
    {
        auto tip = c.getProperties()[tooltipProperty].toString();

        if (tip.isEmpty())
            if (auto* parent = c.getParentComponent())
                tip = parent->getProperties()[tooltipProperty].toString();

        return tip;
    }
} // namespace

EditorShell::EditorShell (core::ProcessorBase& p, const Branding& branding, int width, int height)
    : juce::AudioProcessorEditor (p),
      processor (p),
      theme (makeTheme (branding.accent)),
      lookAndFeel (theme),
      baseWidth (width),
      baseHeight (height),
      header (p, theme, branding),
      bottomBar (p, theme, branding),
      presetPanel (p.getPresetManager(), theme),
      tooltipLayer (theme)
{
    setLookAndFeel (&lookAndFeel);

    // A click anywhere in the editor takes the keys from the host, so that Tab
    // can start walking through the controls from there.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    layOutFrame();
    connectHeader();
    followBypass();
    addMouseListener (this, true);
    makeResizable();

    const auto scale = initialScale();
    const auto scaledWidth = juce::roundToInt ((float) baseWidth * scale);
    const auto scaledHeight = juce::roundToInt ((float) baseHeight * scale);

    // The resize limits may have set this size already, while the layout was
    // held back; setSize would then change nothing and scale nothing.
    if (getWidth() == scaledWidth && getHeight() == scaledHeight)
        resized();
    else
        setSize (scaledWidth, scaledHeight);

    core::Diagnostics::get().editorOpened();
    uiBeatTimer.startTimer (heartbeatMs);
    debounceTimer.callback = [this] { saveScaleFile(); };
}

void EditorShell::layOutFrame()
{
    addAndMakeVisible (root);
    root.addAndMakeVisible (header);
    root.addAndMakeVisible (content);
    root.addAndMakeVisible (scrim);
    root.addAndMakeVisible (bottomBar);
    root.addChildComponent (presetPanel);
    root.addChildComponent (tooltipLayer);

    root.setBounds (0, 0, baseWidth, baseHeight);
    header.setBounds (0, 0, baseWidth, headerHeight);
    content.setBounds (0, headerHeight, baseWidth, baseHeight - headerHeight - bottomBarHeight);
    scrim.setBounds (content.getBounds());
    bottomBar.setBounds (0, baseHeight - bottomBarHeight, baseWidth, bottomBarHeight);
    presetPanel.setBounds (baseWidth / 2 - 145, 62, 290, 260);
    scrim.theme = &theme;
    scrim.setInterceptsMouseClicks (false, false);
    scrim.setVisible (false);
}

void EditorShell::connectHeader()
{
    header.onPresetsClicked = [this]
    {
        presetPanel.setVisible (! presetPanel.isVisible());
        presetPanel.toFront (false);
    };
    header.onHelpClicked = [this] { toggleHelpMode(); };
    header.onScaleChosen = [this] (float scale)
    {
        setSize ((int) ((float) baseWidth * scale), (int) ((float) baseHeight * scale));
    };
}

// The scrim dims the content while the host bypasses the plug-in.
void EditorShell::followBypass()
{
    if (auto* bypass = dynamic_cast<juce::RangedAudioParameter*> (processor.getBypassParameter()))
    {
        bypassAttachment = std::make_unique<juce::ParameterAttachment> (
            *bypass, [this] (float value) { scrim.setVisible (value > 0.5f); }, nullptr);
        bypassAttachment->sendInitialUpdate();
    }
}

// The project's size, unless the user's last size is a usable one.
float EditorShell::initialScale() const
{
    auto scale = juce::jlimit (minScale, maxScale, processor.getStateManager().getEditorScale());
    const auto file = getScaleFile();
    const auto fromFile = file != juce::File() && file.existsAsFile()
                              ? (float) file.loadFileAsString().getDoubleValue()
                              : 0.0f;

    if (fromFile >= 0.74f && fromFile <= 2.01f)
        scale = juce::jlimit (minScale, maxScale, fromFile);

    return scale;
}

void EditorShell::makeResizable()
{
    layoutGuard = true;
    setResizable (true, false);
    setResizeLimits ((int) (minScale * (float) baseWidth), (int) (minScale * (float) baseHeight),
                     (int) (maxScale * (float) baseWidth), (int) (maxScale * (float) baseHeight));
    getConstrainer()->setFixedAspectRatio ((double) baseWidth / (double) baseHeight);
    corner = std::make_unique<Corner> (this, getConstrainer(), &theme);
    addAndMakeVisible (*corner);
    layoutGuard = false;
}

void EditorShell::parentHierarchyChanged()
{
    // Under Wine, JUCE's Direct2D windows stay black; its software renderer draws.
    if (auto* peer = getPeer(); peer != nullptr && core::platform::runsUnderWine())
        if (const auto software = peer->getAvailableRenderingEngines().indexOf ("Software Renderer"); software >= 0)
            peer->setCurrentRenderingEngine (software);
}

EditorShell::~EditorShell()
{
    uiBeatTimer.stopTimer();
    debounceTimer.stopTimer();
    core::Diagnostics::get().editorClosed();
    saveScaleFile();
    setLookAndFeel (nullptr);
    bypassAttachment.reset();
    corner.reset();
}

juce::File EditorShell::getScaleFile() const
{
    const auto folder = core::getPluginUserFolder (processor.getName());
    return folder == juce::File() ? juce::File() : folder.getChildFile ("ui-scale.txt");
}

void EditorShell::saveScaleFile()
{
    if (getWidth() <= 0)
        return;

    const auto file = getScaleFile();

    if (file == juce::File() || ! file.getParentDirectory().createDirectory())
        return;

    // replaceWithText writes a temporary file and moves it over the old one,
    // so a crash never leaves half a number behind.
    file.replaceWithText (juce::String ((double) ((float) getWidth() / (float) baseWidth), 4));
}

void EditorShell::mouseEnter (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;

    if (c == nullptr)
        return;

    const auto tip = tooltipOf (*c);

    if (tip.isEmpty())
        tooltipLayer.hideSoon();
    else
        tooltipLayer.showFor (*c, tip);
}

void EditorShell::mouseExit (const juce::MouseEvent&)
{
    tooltipLayer.hideSoon();
}

void EditorShell::mouseDown (const juce::MouseEvent& e)
{
    tooltipLayer.hideSoon();

    auto* c = e.eventComponent;

    if (! presetPanel.isVisible() || c == nullptr)
        return;

    const auto inside = [c] (juce::Component& area) { return c == &area || area.isParentOf (c); };

    // Clicks in the header are its buttons' business: the preset name toggles the panel.
    if (! inside (presetPanel) && ! inside (header))
        presetPanel.setVisible (false);
}

void EditorShell::toggleHelpMode()
{
    tooltipLayer.setInstant (! tooltipLayer.isInstant());
    header.setHelpMode (tooltipLayer.isInstant());
}

void EditorShell::paint (juce::Graphics& g)
{
    g.fillAll (theme.background);
}

// The editor itself holds the keys after a click on no control: Tab moves
// on to the first control (Shift+Tab to the last). Escape closes the preset
// panel from wherever the keys are, as it cancels a value field. Keys reach
// it from every control that leaves them.
bool EditorShell::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && presetPanel.isVisible())
    {
        presetPanel.setVisible (false);
        return true;
    }

    // The framework's buttons take Return only; Space presses them, as on every desktop.
    if (key == juce::KeyPress::spaceKey)
    {
        auto* button = dynamic_cast<juce::Button*> (getCurrentlyFocusedComponent());

        if (button == nullptr || ! isParentOf (button) || ! button->isEnabled())
            return false;

        button->triggerClick();
        return true;
    }

    // From a control, Tab is the framework's to move on.
    if (key.getKeyCode() != juce::KeyPress::tabKey || ! hasKeyboardFocus (false))
        return false;

    if (auto traverser = createKeyboardFocusTraverser())
    {
        const auto controls = traverser->getAllComponents (this);

        if (! controls.empty())
        {
            // Tab from the far end comes round to this one, and the control
            // knows the keys came from the keyboard, which grabbing them hides.
            const auto backwards = key.getModifiers().isShiftDown();
            (backwards ? controls.front() : controls.back())->moveKeyboardFocusToSibling (! backwards);
            return true;
        }
    }

    return false;
}

// A click on no control gives the keys to the editor itself, never to the
// first control nearby, whose value the next arrow key would change unasked.
std::unique_ptr<juce::ComponentTraverser> EditorShell::createKeyboardFocusTraverser()
{
    struct NoDefaultControl final : juce::KeyboardFocusTraverser
    {
        juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    };

    return std::make_unique<NoDefaultControl>();
}

void EditorShell::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (layoutGuard || w <= 0 || h <= 0)
        return;

    // Scaling never re-lays out: the root keeps its base bounds. A host that
    // ignores the aspect ratio gets the content centred at the smaller scale,
    // never stretched.
    const auto scale = juce::jmin ((float) w / (float) baseWidth, (float) h / (float) baseHeight);
    root.setTransform (juce::AffineTransform::scale (scale)
                           .translated (((float) w - scale * (float) baseWidth) / 2.0f, ((float) h - scale * (float) baseHeight) / 2.0f));
    processor.getStateManager().setEditorScale (scale);
    debounceTimer.startTimer (scaleSaveDelayMs);

    if (corner != nullptr)
        corner->setBounds (w - cornerInset, h - cornerInset, cornerSize, cornerSize);
}

EditorShell::Corner::Corner (juce::Component* owner, juce::ComponentBoundsConstrainer* constrainer, const Theme* t)
    : juce::ResizableCornerComponent (owner, constrainer), theme (t)
{
}

void EditorShell::Corner::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (theme->textDisabled.withAlpha ((juce::uint8) 140));

    for (int i = 0; i < 2; ++i)
    {
        const auto step = 4.0f * (float) i;
        g.drawLine (w - 9.0f + step, h - 3.0f, w - 3.0f, h - 9.0f + step, 1.1f);
    }
}

void EditorShell::Scrim::paint (juce::Graphics& g)
{
    if (theme != nullptr)
        g.fillAll (theme->scrim);
}

void EditorShell::DebounceTimer::timerCallback()
{
    stopTimer();

    if (callback)
        callback();
}

void EditorShell::UiBeatTimer::timerCallback()
{
    core::Diagnostics::get().beatUi();
}

} // namespace qo::gui
