#pragma once

#include "gui/HeaderBar.h"

namespace qo::test
{

// Runs the action of the header's settings-menu item with this text, as
// choosing it in the open menu does; false when there is no such item.
inline bool chooseFromSettingsMenu (gui::HeaderBar& header, const juce::String& text)
{
    const auto menu = header.createSettingsMenu();

    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        if (item.getItem().text == text && item.getItem().action != nullptr)
        {
            item.getItem().action();
            return true;
        }
    }

    return false;
}

} // namespace qo::test
