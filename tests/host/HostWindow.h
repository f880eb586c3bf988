#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host's top-level window: the plug-in's editor and nothing else, no frame.
class HostWindow final : public juce::Component
{
public:
    explicit HostWindow (std::unique_ptr<juce::AudioProcessorEditor> e)
        : editor (std::move (e))
    {
        // Opaque, as a host's window is: Windows would make it a layered one.
        setOpaque (true);
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        // The default virtual screen, 1280 x 1024, holds the window at 200 % only from here.
        setTopLeftPosition (0, 0);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }

    ~HostWindow() override
    {
        // The editor goes first, while the window it is embedded in still exists.
        editor = nullptr;
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (child->getWidth(), child->getHeight());
    }

    // The X window or HWND; null before the window is on the desktop.
    void* nativeHandle() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? peer->getNativeHandle() : nullptr;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostWindow)
};
