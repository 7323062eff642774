#include "core/WebAddress.h"

#include <QRegularExpression>

namespace WebAddress {
namespace {

// "scheme:rest" by the URL grammar. "example.com:8080/x" is a host and a port, not a scheme.
QString schemeOf(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression port(QStringLiteral("^[0-9]+([/?#].*)?$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = scheme.match(text);
    if (!match.hasMatch() || port.match(match.captured(2)).hasMatch()) return {};
    return match.captured(1).toLower();
}

// A mail address keeps only the subject and the body of its header fields: other fields
// (attach, cc, bcc, to ...) could make a mail program attach a local file or copy the mail to
// someone the user never sees.
void keepSubjectAndBody(QUrl& address)
{
    QStringList kept;
    const QString query = address.query(QUrl::FullyEncoded);
    for (const QString& field : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString name =
            QUrl::fromPercentEncoding(field.section(QLatin1Char('='), 0, 0).toLatin1()).toLower();
        if (name == QLatin1String("subject") || name == QLatin1String("body")) kept << field;
    }
    if (kept.isEmpty()) {
        address.setQuery(QString());
    } else {
        address.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    }
}

}  // namespace

Result ForBrowser(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {Verdict::Empty, {}};

    const QString scheme = schemeOf(trimmed);
    const bool web =
        scheme.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!web && scheme != QLatin1String("mailto")) return {Verdict::Refused, {}};

    QUrl address(scheme.isEmpty() ? QStringLiteral("https://") + trimmed : trimmed,
                 QUrl::TolerantMode);
    const bool complete =
        address.isValid() && (web ? !address.host().isEmpty() : !address.path().isEmpty());
    if (!complete) return {Verdict::Refused, {}};
    if (!web) keepSubjectAndBody(address);
    return {Verdict::Open, address};
}

}  // namespace WebAddress
