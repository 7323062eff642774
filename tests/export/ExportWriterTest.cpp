#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ExportReader.h"
#include "FileSizeLimit.h"
#include "MarkerScan.h"
#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "export/ExportWriter.h"

namespace {

using Fields = ExportWriter::Fields;
using Outcome = ExportWriter::Outcome;

const QString Initial = QStringLiteral("     ,    ");
constexpr Fields AllFields{true, true, true, true, true, true, true, true};
constexpr Fields NoFields{};

// A store with the two pseudo-groups and a user's group.
class ExportWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(EntriesStore::SeedGroups(db));
        for (const QString& group : {QStringLiteral("Work"), QStringLiteral("Bob's")}) {
            ASSERT_TRUE(
                db.SQLExecute(QStringLiteral("insert into GroupTable values('1', ?)"), {group}));
        }
        ASSERT_TRUE(db.Commit());
    }

    void add(const QStringList& values)
    {
        ASSERT_EQ(values.size(), ExportWriter::FieldCount);
        ASSERT_TRUE(db.SQLExecute(
            QStringLiteral("insert into ListTable values('2',?,?,?,?,?,?,?,?)"), values));
        ASSERT_TRUE(db.Commit());
    }

    ExportWriter::Result write(const Fields& fields, const QString& separator,
                               const std::optional<QString>& group = std::nullopt)
    {
        // The group as the group list holds it: its row (none for a name not stored) and name.
        std::optional<EntryQueries::GroupRow> listed;
        if (group) {
            listed = EntryQueries::GroupRow{-1, StoredValue::Listed(group->toUtf8())};
            for (const auto& row :
                 EntryQueries::ReadGroupRows(db).value_or(std::vector<EntryQueries::GroupRow>{})) {
                if (row.name.bytes() == listed->name.bytes()) listed = row;
            }
        }
        return ExportWriter(fields, separator).Write(db, listed, target, ExportTarget::Guard());
    }

    QByteArray written() const
    {
        QFile in(target);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }

    // Nothing but the store and the given files: no temporary file left behind.
    QStringList folderFiles() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    TempFolder folder;
    Database db{folder.file(QStringLiteral("mydata.pwd"))};
    QString target = folder.file(QStringLiteral("export.txt"));
};

int modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    return static_cast<int>(info.st_mode & 07777);
}

// The values an export of these fields should read back as, for one entry.
QStringList expectedFields(const QStringList& values, const Fields& fields,
                           const QString& separator)
{
    QStringList chosen;
    for (int k = 0; k < ExportWriter::FieldCount; ++k) {
        if (fields[static_cast<size_t>(k)]) chosen << values[k];
    }
    if (separator.isEmpty()) return {chosen.join(QString())};
    if (chosen.isEmpty()) return {QString()};
    // Without the name the line starts with the separator: an empty first field.
    if (!fields[0]) chosen.prepend(QString());
    return chosen;
}

TEST_F(ExportWriterTest, EveryChoiceOfFieldsAndSeparatorReadsBackEveryValue)
{
    const std::vector<QStringList> entries{
        {"Mail", "UnGroup", "jdoe", "", "pw", "https://mail.example.com", "home", ""},
        {"Sep     ,    inside", "Work", "a,b", "x | y", "p;;q", "u,,", "ends with ;", "x     ,"},
        {"Quote \"me\"", "Work", "\"", "\"\"", "say \"hi\", ok", "", "'single'", "tail\""},
        {"Lines", "UnGroup", "one\ntwo", "cr\rlf", "a\r\nb", "", "\n", "note\nof\nthree"},
        {"Zürich — 東京", "Work", "ñandú", "€100", "pässwörd🔑", "https://例え.jp", "Ωmega", "日本"},
        {"", "", "", "", "", "", "", ""},
        {"  blanks  ", "UnGroup", " ", "     ", "    ,", ",", ";", "|"},
        // Line breaks other than LF and CR: a reader splitting on any of them must still see
        // one entry per line.
        {"ls\u2028x", "UnGroup", "ps\u2029", "nel\u0085", "vt\vx", "ff\fx", "\u2028",
         "a\u2029\u0085b"},
        // The file, group and record separators, which Python's str.splitlines breaks at.
        {"fs\x1C", "UnGroup", "\x1D", "rs\x1E", "\x1C\x1D\x1E", "", "us\x1F", "end"},
    };
    for (const QStringList& entry : entries) add(entry);

    const struct {
        const char* what;
        Fields fields;
    } choices[] = {
        {"none", NoFields},
        {"one", {false, false, false, false, true, false, false, false}},
        {"all", AllFields},
        {"all but the name", {false, true, true, true, true, true, true, true}},
    };
    const QString separators[] = {Initial, QString(), QStringLiteral(","), QStringLiteral(" | "),
                                  QStringLiteral(";;")};
    for (const auto& choice : choices) {
        for (const QString& separator : separators) {
            SCOPED_TRACE(std::string(choice.what) + " / [" + separator.toStdString() + "]");
            const auto result = write(choice.fields, separator);
            ASSERT_EQ(result.outcome, Outcome::Written);
            EXPECT_EQ(result.lines, static_cast<qint64>(entries.size()));
            const ExportRead read = ReadExport(written(), separator.toUtf8());
            ASSERT_TRUE(read.records) << read.error;
            const auto& records = *read.records;
            ASSERT_EQ(records.size(), entries.size());
            for (size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(records[i], expectedFields(entries[i], choice.fields, separator))
                    << "entry " << i;
            }
        }
    }
}

TEST_F(ExportWriterTest, PlainValuesAreWrittenExactlyAsBefore)
{
    add({"Mail", "UnGroup", "jdoe", "", "s3cret", "", "home", ""});
    add({"Bank", "Work", "jo", "42", "pw", "https://bank.example.com", "", "pin"});
    const struct {
        const char* what;
        Fields fields;
        QString separator;
        const char* file;
    } cases[] = {
        {"name, user name and comment",
         {true, false, true, false, false, false, true, false},
         Initial,
         "Mail     ,    jdoe     ,    home\nBank     ,    jo     ,    \n"},
        {"without the name, lines start with the separator",
         {false, false, true, false, false, false, true, false},
         Initial,
         "     ,    jdoe     ,    home\n     ,    jo     ,    \n"},
        {"nothing chosen: bare line ends", NoFields, Initial, "\n\n"},
        {"an empty separator joins the values",
         {true, false, false, false, true, false, false, false},
         QString(),
         "Mails3cret\nBankpw\n"},
        {"every field, the password as stored", AllFields, QStringLiteral(","),
         "Mail,UnGroup,jdoe,,s3cret,,home,\nBank,Work,jo,42,pw,https://bank.example.com,,pin\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(write(c.fields, c.separator).outcome, Outcome::Written);
        EXPECT_EQ(written(), QByteArray(c.file).replace("\n", ExportWriter::LineEnd));
    }
}

TEST_F(ExportWriterTest, OnlyAValueThatCouldBreakItsLineIsQuoted)
{
    add({"a,b", "say \"hi\"", "two\nlines", "x,", "plain", "", "", ""});
    ASSERT_EQ(
        write({true, true, true, true, true, false, false, false}, QStringLiteral(",")).outcome,
        Outcome::Written);
    EXPECT_EQ(written(), QByteArray("\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"x,\",plain\n")
                             .replace("\n", ExportWriter::LineEnd));

    // With the separator ",," a value ending in "," would show the separator one byte early.
    ASSERT_EQ(
        write({true, true, false, false, false, false, false, false}, QStringLiteral(",,")).outcome,
        Outcome::Written);
    add({"x,", "y", "", "", "", "", "", ""});
    ASSERT_EQ(
        write({true, true, false, false, false, false, false, false}, QStringLiteral(",,")).outcome,
        Outcome::Written);
    const ExportRead read = ReadExport(written(), ",,");
    ASSERT_TRUE(read.records) << read.error;
    ASSERT_FALSE(read.records->empty());
    EXPECT_EQ(read.records->back(), (QStringList{"x,", "y"}));
    EXPECT_TRUE(written().endsWith(QByteArray("\"x,\",,y") + ExportWriter::LineEnd));
}

TEST(ExportQuoting, EveryKindOfLineBreakIsQuotedAndOtherControlsAreNot)
{
    const struct {
        const char* value;
        bool quoted;
    } cases[] = {
        {"a\nb", true},
        {"a\rb", true},
        {"a\vb", true},
        {"a\fb", true},
        {"a\xC2\x85"
         "b",
         true},
        {"a\xE2\x80\xA8"
         "b",
         true},
        {"a\xE2\x80\xA9"
         "b",
         true},
        {"\xE2\x80\xA8", true},
        {"a\x1C"
         "b",
         true},
        {"a\x1D"
         "b",
         true},
        {"a\x1E"
         "b",
         true},
        {"\x1E", true},
        {"tab\tb", false},
        {"a\x1F"
         "b",
         false},
        {"\xC2\xA0nbsp", false},
        {"\xE2\x80\xA7", false},
        {"\xE2\x80", false},
        {"\xC2", false},
        {"Zürich", false},
    };
    const Fields twoFields{true, true, false, false, false, false, false, false};
    for (const QString& separator : {QStringLiteral(","), QString()}) {
        const ExportWriter writer(twoFields, separator);
        for (const auto& c : cases) {
            SCOPED_TRACE(QByteArray(c.value).toPercentEncoding().toStdString() + " / [" +
                         separator.toStdString() + "]");
            QByteArray line;
            writer.AppendLine(line, {QByteArrayView(c.value), "x"});
            const QByteArray value(c.value);
            const QByteArray joined = separator.isEmpty() ? value + "x" : value;
            const QByteArray shown = c.quoted ? '"' + joined + '"' : joined;
            const QByteArray expected =
                separator.isEmpty() ? shown : shown + separator.toUtf8() + "x";
            EXPECT_EQ(line, expected + ExportWriter::LineEnd);
        }
    }
}

// A value is quoted exactly when, followed by the separator, it would show the separator
// anywhere before the one put after it: every separator and value over a small alphabet.
TEST(ExportQuoting, QuotesExactlyTheValuesThatWouldShowTheSeparatorEarly)
{
    const auto allTexts = [](int longest) {
        std::vector<QByteArray> texts{QByteArray()};
        for (size_t from = 0; from < texts.size(); ++from) {
            if (texts[from].size() == longest) continue;
            for (const char c : {'a', 'b', 'c'}) texts.push_back(texts[from] + c);
        }
        return texts;
    };
    const Fields twoFields{true, true, false, false, false, false, false, false};
    const std::vector<QByteArray> values = allTexts(6);
    int quoted = 0;
    for (const QByteArray& separator : allTexts(4)) {
        if (separator.isEmpty()) continue;
        const ExportWriter writer(twoFields, QString::fromUtf8(separator));
        for (const QByteArray& value : values) {
            const bool early = (value + separator).indexOf(separator) != value.size();
            QByteArray line;
            writer.AppendLine(line, {QByteArrayView(value), "x"});
            const QByteArray expected = (early ? '"' + value + '"' : value) + separator + "x";
            ASSERT_EQ(line, expected + ExportWriter::LineEnd)
                << "separator " << separator.toStdString() << ", value " << value.toStdString();
            quoted += early ? 1 : 0;
        }
    }
    EXPECT_GT(quoted, 0);
}

TEST(ExportReader, GivesUpWithAReasonOnAFileItCannotFollow)
{
    const struct {
        const char* file;
        const char* separator;
    } cases[] = {
        {"\"never closed", ","},
        {"\"closed\"then text\n", ","},
        {"no line end", ","},
        {"a,", ","},
        {"a,\"", ","},
        {"line\xE2\x80\xA8"
         "break\n",
         ","},
        {"vertical\vtab\n", ""},
        {"\"", ""},
        {"\"\"\"", ","},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QByteArray(c.file).toPercentEncoding().toStdString());
        const ExportRead read = ReadExport(QByteArray(c.file), QByteArray(c.separator));
        EXPECT_FALSE(read.records);
        EXPECT_FALSE(read.error.empty());
    }
    const ExportRead read = ReadExport(QByteArray("\"a\"\"\",b\n\n"), ",");
    ASSERT_TRUE(read.records) << read.error;
    EXPECT_EQ(*read.records, (std::vector<QStringList>{{"a\"", "b"}, {""}}));
}

TEST_F(ExportWriterTest, TheGroupDecidesTheEntriesInDatabaseOrder)
{
    add({"First", "Work", "", "", "", "", "", ""});
    add({"Loose", "UnGroup", "", "", "", "", "", ""});
    add({"O'Hara", "Bob's", "", "", "", "", "", ""});
    add({"Second", "Work", "", "", "", "", "", ""});
    const Fields nameOnly{true, false, false, false, false, false, false, false};
    const struct {
        std::optional<QString> group;
        const char* file;
    } cases[] = {
        {std::nullopt, "First\nLoose\nO'Hara\nSecond\n"},
        {EntriesStore::AllGroups, "First\nLoose\nO'Hara\nSecond\n"},
        {QStringLiteral("Work"), "First\nSecond\n"},
        {EntriesStore::UnGroup, "Loose\n"},
        {QStringLiteral("Bob's"), "O'Hara\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group.value_or(QStringLiteral("(none)")).toStdString());
        ASSERT_EQ(write(nameOnly, Initial, c.group).outcome, Outcome::Written);
        EXPECT_EQ(written(), QByteArray(c.file).replace("\n", ExportWriter::LineEnd));
    }
}

TEST_F(ExportWriterTest, AGroupWithoutEntriesGivesAnEmptyFileReadableByTheOwnerOnly)
{
    add({"First", "Work", "", "", "", "", "", ""});
    ASSERT_EQ(write(AllFields, Initial, EntriesStore::UnGroup).outcome, Outcome::Written);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(modeOf(target), 0600);
}

TEST_F(ExportWriterTest, AnExistingFileIsReplacedAndMadeOwnerOnly)
{
    folder.write(QStringLiteral("export.txt"), "old content that is longer than the new\n");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    add({"New", "Work", "", "", "", "", "", ""});
    ASSERT_EQ(write({true, false, false, false, false, false, false, false}, Initial).outcome,
              Outcome::Written);
    EXPECT_EQ(written(), QByteArray("New") + ExportWriter::LineEnd);
    EXPECT_EQ(modeOf(target), 0600);
    EXPECT_EQ(folderFiles(), (QStringList{"export.txt", "mydata.pwd"}));
}

TEST_F(ExportWriterTest, AFileThatCannotBeCreatedIsReported)
{
    // A path whose parent is a file: no user, root included, can create it.
    folder.write(QStringLiteral("plain"), "I am a file\n");
    target = folder.file(QStringLiteral("plain/export.txt"));
    add({"Mail", "Work", "", "", "s3cret", "", "", ""});
    const auto result = write(AllFields, Initial);
    EXPECT_EQ(result.outcome, Outcome::NotCreated);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("plain")), QByteArray("I am a file\n"));
    EXPECT_EQ(folderFiles(), (QStringList{"mydata.pwd", "plain"}));
}

TEST_F(ExportWriterTest, AFailedWriteLeavesTheEarlierFileUntouched)
{
    const QByteArray old = "the export of last week\n";
    folder.write(QStringLiteral("export.txt"), old);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("insert into ListTable values('2',?,'Work','user',"
                                                 "'acc','secret','url','comment','note')"),
                                  {QStringLiteral("Entry %1").arg(i)}));
    }
    ASSERT_TRUE(db.Commit());

    ExportWriter::Result result;
    {
        const FileSizeLimit full(16 * 1024);
        result = write(AllFields, Initial);
    }
    EXPECT_EQ(result.outcome, Outcome::NotWritten);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(written(), old);
    EXPECT_EQ(folderFiles(), (QStringList{"export.txt", "mydata.pwd"}));
}

TEST_F(ExportWriterTest, AFailedReadOrAVanishedGroupWritesNoFile)
{
    folder.write(QStringLiteral("export.txt"), "old\n");
    EXPECT_EQ(write(AllFields, Initial, QStringLiteral("Gone")).outcome, Outcome::GroupGone);
    EXPECT_EQ(written(), QByteArray("old\n"));

    ASSERT_TRUE(db.SQLExecute(QStringLiteral("drop table ListTable")));
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(write(AllFields, Initial).outcome, Outcome::ReadFailed);
    EXPECT_TRUE(db.Error());
    EXPECT_EQ(written(), QByteArray("old\n"));
    EXPECT_EQ(folderFiles(), (QStringList{"export.txt", "mydata.pwd"}));
}

// The lines hold entry values: every buffer that held them is overwritten before it is freed,
// whether the line was quoted whole or not, and across many pieces written.
TEST_F(ExportWriterTest, TheValuesWrittenLeaveNoCopyInMemory)
{
    MarkerScan scan{"Ex9wQb"};
    constexpr int Entries = 40;
    std::vector<int> markers;
    {
        // Straight through the engine: each marker's only other copy is wiped once bound. Long
        // names make the lines fill several pieces; a quote makes a line quoted whole.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.DatabaseFile().toUtf8().constData(), &raw,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(raw, "insert into ListTable values('2', ?, ?, ?, ?, ?, ?, ?, ?)", -1,
                               &insert, nullptr),
            SQLITE_OK);
        for (int entry = 0; entry < Entries; ++entry) {
            // Short lines in Work, long ones in the other group.
            const bool shortLine = entry < Entries / 2;
            const QByteArray name =
                QByteArray(shortLine ? 4 : 4096, 'n') + "\"" + QByteArray::number(entry);
            const QByteArray group = shortLine ? "Work" : "Bob's";
            sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, group.constData(), int(group.size()), SQLITE_TRANSIENT);
            for (int column = 3; column <= 8; ++column) {
                const MarkerScan::Marker marker = scan.Add(char('A' + column), entry);
                markers.push_back(marker.index());
                sqlite3_bind_text(insert, column, marker.bytes().data(), int(MarkerScan::Length),
                                  SQLITE_TRANSIENT);
            }
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        ASSERT_EQ(sqlite3_close(raw), SQLITE_OK);
    }
    const struct {
        const char* what;
        QString separator;
        std::optional<QString> group;
        int lines;
    } cases[] = {
        {"a separator, short lines", QStringLiteral(","), QStringLiteral("Work"), Entries / 2},
        {"no separator, short lines", QString(), QStringLiteral("Work"), Entries / 2},
        {"a separator, lines in many pieces", QStringLiteral(","), std::nullopt, Entries},
        {"no separator, lines in many pieces", QString(), std::nullopt, Entries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Connect());
        EXPECT_EQ(write(AllFields, c.separator, c.group).lines, c.lines);
        // The store's own memory is wiped as it closes.
        db.Close();
        const std::vector<MarkerScan::Found> found = scan.Scan();
        int left = 0;
        for (const int marker : markers) left += found[size_t(marker)].any() ? 1 : 0;
        EXPECT_EQ(left, 0) << "values left in freed memory";
    }
}

TEST_F(ExportWriterTest, SeparatorsThatLookLikeQuotingAreRefused)
{
    EXPECT_TRUE(ExportWriter::SeparatorUsable(Initial));
    EXPECT_TRUE(ExportWriter::SeparatorUsable(QString()));
    EXPECT_TRUE(ExportWriter::SeparatorUsable(QStringLiteral("\t")));
    EXPECT_FALSE(ExportWriter::SeparatorUsable(QStringLiteral("\",\"")));
    EXPECT_FALSE(ExportWriter::SeparatorUsable(QStringLiteral("a\nb")));
    EXPECT_FALSE(ExportWriter::SeparatorUsable(QStringLiteral("\r")));
    for (const QString& lineBreak :
         {QStringLiteral("\v"), QStringLiteral("\f"), QStringLiteral("\u0085"),
          QStringLiteral("\u2028"), QStringLiteral("\u2029"), QStringLiteral("\x1C"),
          QStringLiteral("\x1D"), QStringLiteral("\x1E")}) {
        EXPECT_FALSE(ExportWriter::SeparatorUsable(QStringLiteral(" ,") + lineBreak))
            << lineBreak.toUtf8().toHex().toStdString();
    }
}

}  // namespace
