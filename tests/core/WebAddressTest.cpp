/*
 * Checks what WebAddress::ForBrowser makes of an address as stored: something to open, a refusal,
 * or nothing there. One table pairs each stored text with its verdict and, for Open, the exact
 * address expected; a single loop runs them all.
 */
#include <gtest/gtest.h>

#include "core/WebAddress.h"

namespace {

using WebAddress::Verdict;

// Some rows are close calls. "localhost:8080/x" has a colon but is a host with a port, not a
// scheme, while the drive letter in "C:\\Windows" does count as a scheme. "http:example.com" has
// an allowed scheme but names no host. "%61ttach" is an encoded "attach" and is dropped like the
// plain one, and "x%26y" must stay encoded, or its "&" would split the body in two.
TEST(WebAddressTest, OnlyWebAndMailAddressesReachTheBrowser)
{
    const struct {
        const char* stored;
        Verdict verdict;
        // Null in the other rows, which is fine only because the loop reads it under Verdict::Open
        // alone.
        const char* opened;  // what the browser gets with Verdict::Open
    } cases[] = {
        {"https://example.com/login", Verdict::Open, "https://example.com/login"},
        {"http://example.com", Verdict::Open, "http://example.com"},
        {"HTTPS://Example.com/A?b=1#c", Verdict::Open, "https://example.com/A?b=1#c"},
        {"mailto:someone@example.com", Verdict::Open, "mailto:someone@example.com"},
        // A mail address keeps its subject and body, and no other header field.
        {"mailto:a@example.com?subject=Hi&body=x%26y", Verdict::Open,
         "mailto:a@example.com?subject=Hi&body=x%26y"},
        {"mailto:a@example.com?attach=/etc/passwd", Verdict::Open, "mailto:a@example.com"},
        {"mailto:a@example.com?Attachment=%2Fetc%2Fshadow&SUBJECT=s&cc=b@example.com",
         Verdict::Open, "mailto:a@example.com?SUBJECT=s"},
        {"mailto:a@example.com?bcc=spy@example.com&body=b&%61ttach=~/.ssh/id_rsa", Verdict::Open,
         "mailto:a@example.com?body=b"},
        // No scheme: a web page.
        {"example.com", Verdict::Open, "https://example.com"},
        {"www.example.com/path?q=a", Verdict::Open, "https://www.example.com/path?q=a"},
        {"localhost:8080/x", Verdict::Open, "https://localhost:8080/x"},
        {"example.com:443", Verdict::Open, "https://example.com:443"},
        {"  example.com \n", Verdict::Open, "https://example.com"},
        // Any other scheme is refused, whatever its case.
        {"file:///etc/passwd", Verdict::Refused, nullptr},
        {"javascript:alert(1)", Verdict::Refused, nullptr},
        {"JavaScript:alert(1)", Verdict::Refused, nullptr},
        {"data:text/html,<b>x</b>", Verdict::Refused, nullptr},
        {"ftp://example.com", Verdict::Refused, nullptr},
        {"smb://server/share", Verdict::Refused, nullptr},
        {"C:\\Windows\\notepad.exe", Verdict::Refused, nullptr},
        {"vbscript:x", Verdict::Refused, nullptr},
        // Allowed schemes without anything to open.
        {"https://", Verdict::Refused, nullptr},
        {"http:example.com", Verdict::Refused, nullptr},
        {"mailto:", Verdict::Refused, nullptr},
        {"exa mple.com", Verdict::Refused, nullptr},
        // Nothing stored.
        {"", Verdict::Empty, nullptr},
        {"   ", Verdict::Empty, nullptr},
    };
    for (const auto& c : cases) {
        // Names the stored text in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.stored);
        const WebAddress::Result result = WebAddress::ForBrowser(QString::fromLatin1(c.stored));
        EXPECT_EQ(result.verdict, c.verdict);
        if (c.verdict == Verdict::Open) {
            EXPECT_EQ(result.address.toString().toStdString(), c.opened);
            EXPECT_TRUE(result.address.isValid());
        } else {
            // Without the Open verdict there must be no address either, so a caller that
            // overlooked the verdict has nothing to pass on.
            EXPECT_TRUE(result.address.isEmpty());
        }
    }
}

}  // namespace
