#pragma once

#include <QWidget>

// An empty window without controls. Nothing shows it; only the closing of the auxiliary
// windows refers to it.
class WinWizard : public QWidget {
    Q_OBJECT

public:
    WinWizard();
};
