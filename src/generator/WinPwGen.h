#pragma once

#include <QWidget>

class BevelButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The password generator window: passwords of a chosen length from chosen character classes,
// shown in an editable field, copied to the clipboard or cleared. A small modeless tool window
// that reads no store; closing it discards its settings and result.
class WinPwGen : public QWidget {
    Q_OBJECT

public:
    static constexpr int DesignWidth = 380;
    static constexpr int DesignHeight = 403;

    WinPwGen();
    // The last password shown is overwritten, whichever way the window goes.
    ~WinPwGen() override;

    // Turns Number, Uppercase and Lowercase on, as the window opens.
    void GroupBox1_Open();
    // Caps the length at 40 whenever its text changes.
    void tfLength_TextChange();
    void BBGen_Action();
    void PushButton2_Action();
    void PushButton4_Action();
    void PushButton3_Action();

    // Input.
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* cbNum = nullptr;
    QCheckBox* cbUp = nullptr;
    QCheckBox* cbLow = nullptr;
    QCheckBox* cbSym = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* tfLength = nullptr;
    // Output.
    QGroupBox* GroupBox2 = nullptr;
    BevelButton* BBGen = nullptr;
    QLineEdit* tfGenResult = nullptr;
    QPushButton* PushButton2 = nullptr;  // Copy to Clipboard
    QPushButton* PushButton4 = nullptr;  // Clear
    QPushButton* PushButton3 = nullptr;  // Close

private:
    void CreateControls();
};
