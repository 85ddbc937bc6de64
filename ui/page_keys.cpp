#include "page_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void InstallPageKeys(QWidget* owner, std::function<void(int step)> onStep) {
    const struct {
        QKeySequence keys;
        int step;
    } bindings[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), +1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), +1},
        // Shift+Tab arrives as Backtab; the shortcut map also matches it against Shift+Tab.
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& binding : bindings) {
        auto* shortcut = new QShortcut(binding.keys, owner);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, owner,
                         [onStep, step = binding.step] { onStep(step); });
    }
}
