#pragma once

#include <QString>
#include <QUrl>

#include "core/ShownText.h"
#include "core/WebAddress.h"
#include "platform/Platform.h"

// The maker's web pages that the program opens. They are settings of this build, kept here
// in one place; each is handed to the browser as written.
namespace WebAddresses {

inline const QString HomePage = QStringLiteral("https://example.com/keyloft/");
inline const QString ProductDetail = QStringLiteral("https://example.com/keyloft/detail");
inline const QString ReleaseNotes = QStringLiteral("https://example.com/keyloft/whats-new");
// The about window's "Detail" button: a page of its own.
inline const QString AboutDetail = QStringLiteral("https://example.com/keyloft/about");

inline void OpenPage(const QString& address) { platform::browser().Open(QUrl(address)); }

// Opens an entry's stored URL when it is a web or mail address; refuses anything else with a
// message, so a stored "file:" or "javascript:" text never reaches the browser.
inline void OpenEntryUrl(const QString& text)
{
    const WebAddress::Result result = WebAddress::ForBrowser(text);
    switch (result.verdict) {
    case WebAddress::Verdict::Open:
        platform::browser().Open(result.address);
        break;
    case WebAddress::Verdict::Refused:
        platform::dialogs().MsgBox(QStringLiteral("This address cannot be opened: ") +
                                   ShownText::Elided(text));
        break;
    case WebAddress::Verdict::Empty:
        break;
    }
}

}  // namespace WebAddresses
