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

}  // namespace

Result ForBrowser(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {Verdict::Empty, {}};

    const QString scheme = schemeOf(trimmed);
    const bool web =
        scheme.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!web && scheme != QLatin1String("mailto")) return {Verdict::Refused, {}};

    const QUrl address(scheme.isEmpty() ? QStringLiteral("https://") + trimmed : trimmed,
                       QUrl::TolerantMode);
    const bool complete =
        address.isValid() && (web ? !address.host().isEmpty() : !address.path().isEmpty());
    if (!complete) return {Verdict::Refused, {}};
    return {Verdict::Open, address};
}

}  // namespace WebAddress
