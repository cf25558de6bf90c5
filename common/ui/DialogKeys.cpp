/*
 * Enter-key helpers for window key handlers: recognising Enter and pressing the focused button.
 */
#include "common/ui/DialogKeys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

bool IsEnterKey(const QKeyEvent* event) {
    // Masking out the keypad flag accepts the keypad's Enter; any other modifier still rejects it.
    const Qt::KeyboardModifiers others = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

bool ClickFocusedButton(const QWidget* window) {
    auto* button = qobject_cast<QPushButton*>(window->focusWidget());
    if (!button || !button->isEnabled() || !button->isVisible()) {
        return false;
    }
    button->click();
    return true;
}
