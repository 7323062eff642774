#pragma once

#include <QString>
#include <QUrl>

// Which stored URL texts may go to the web browser. Only web pages and mail addresses are
// opened: a text without a scheme is taken for a web page, any other scheme (file:,
// javascript:, an application's own scheme ...) is refused.
namespace WebAddress {

enum class Verdict {
    Open,     // hand `address` to the browser
    Empty,    // nothing to open
    Refused,  // not a web or mail address
};

struct Result {
    Verdict verdict;
    QUrl address;  // valid only with Verdict::Open
};

Result ForBrowser(const QString& text);

}  // namespace WebAddress
