#pragma once
// The Enter key in our windows and dialogs. As in any dialog, Enter on a focused push button presses
// it; what Enter does elsewhere is each window's own rule (nothing in the main window, for example).
// Our push buttons are not auto-default, so a dialog never picks a button of its own for Enter
// pressed in a field: the window's key handler asks here first.

class QKeyEvent;
class QWidget;

// Enter or Return, with no modifier but the keypad one.
bool IsEnterKey(const QKeyEvent* event);

// Clicks the enabled push button of `window` that has its keyboard focus (the window's focus widget:
// key events reach only the active window). False when the focus is elsewhere (a field, a list).
bool ClickFocusedButton(const QWidget* window);
