#pragma once

#include <QString>
#include <functional>

class QWidget;

// Receives every message box instead of the screen while set (tests): owner, text, caption.
// Returning from it dismisses the box.
using MessageBoxResponder =
    std::function<void(QWidget* owner, const QString& text, const QString& caption)>;

// An empty responder brings back the real, modal boxes.
void SetMessageBoxResponder(MessageBoxResponder responder);

// A modal box with an OK button over owner; returns once it has been dismissed.
// A null caption gives the application's name.
void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption = QString());
