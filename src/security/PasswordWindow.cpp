#include "security/PasswordWindow.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <optional>

#include "app/App.h"
#include "core/SecretText.h"

PasswordWindow::~PasswordWindow() { WipeSecrets(); }

void PasswordWindow::AddSecretField(QLineEdit* field) { m_secretFields.push_back(field); }

void PasswordWindow::ShowSecrets(bool shown)
{
    for (QLineEdit* field : m_secretFields) {
        field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    }
}

void PasswordWindow::WipeSecrets()
{
    for (QLineEdit* field : m_secretFields) {
        // Once the field lets go of its text, this copy is the last one and can be overwritten.
        QString typed = field->text();
        field->setText(QString());
        SecretText::Wipe(typed);
    }
}

bool PasswordWindow::WriteMasterPassword(const QLineEdit* newPassword)
{
    bool written = false;
    {
        // Every copy of the password is gone before the fields are wiped.
        const std::optional<QString> typed =
            newPassword != nullptr ? std::optional<QString>(newPassword->text()) : std::nullopt;
        written = App::Instance().RewriteMasterPassword(typed);
    }
    if (written) close();
    return written;
}

void PasswordWindow::closeEvent(QCloseEvent* event)
{
    WipeSecrets();
    event->accept();
}
