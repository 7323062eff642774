#pragma once

#include <QWidget>
#include <vector>

class QLineEdit;

// What the master password dialogs share: masked fields that one Show toggle reveals
// together, wiped when the window closes, and the write of the master password.
class PasswordWindow : public QWidget {
    Q_OBJECT

public:
    ~PasswordWindow() override;

protected:
    PasswordWindow() = default;

    // A field that holds a password: shown and masked by ShowSecrets, wiped by WipeSecrets.
    void AddSecretField(QLineEdit* field);
    // Down shows the fields' text, up masks it; the text itself stays.
    void ShowSecrets(bool shown);
    // Empties the fields and overwrites what was typed.
    void WipeSecrets();
    // Stores the text of the field as the new master password, or removes the master password
    // when there is no field. True once it is committed: the dialog has then closed. False
    // after a failure, which has been reported: the dialog stays as it is.
    bool WriteMasterPassword(const QLineEdit* newPassword);

    void closeEvent(QCloseEvent* event) override;

private:
    std::vector<QLineEdit*> m_secretFields;
};
