// The page never shows what is not stored: a record whose unique value is NULL is found by its own
// row, a link lost under a write or a display is told once and loses nothing typed, and a record
// that cannot be read again leaves a page that says so. Every write is read back from the database.
// (A record another user changed under an update: OneRecordTest.)
#include "tests/workspace/tablepage/editing/EditFixture.h"

#include "platform/odbc/Odbc.h"
#include "workspace/tablepage/RecordDisplay.h"
#include "workspace/tablepage/UpdateRecord.h"

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>

namespace {

// Another program's connection that holds a table locked. Once the page's server process waits for
// the lock, it ends that process, as a server restart or a broken network does, and lets the
// lock go. Polls the server's own view of what the process waits for, with a generous deadline.
class LinkCutter {
public:
    LinkCutter(const QString& table, int backend)
    {
        std::promise<void> locked;
        std::future<void> ready = locked.get_future();
        thread_ = std::thread([this, table, backend, locked = std::move(locked)]() mutable {
            bool told = false;
            try {
                using platform::odbc::Statement;
                const testsupport::PgServer& server = testsupport::pg();
                platform::odbc::Connection c;
                c.connect(server.dsn.toStdU16String(), server.user.toStdU16String(), server.password.toStdU16String());
                c.setAutoCommit(false);
                Statement(c).execDirect((QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN ACCESS EXCLUSIVE MODE"))
                                            .toStdU16String());
                locked.set_value();
                told = true;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                const std::u16string waits = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 "
                                                            "AND wait_event_type = 'Lock'")
                                                 .arg(backend)
                                                 .toStdU16String();
                while (!cut_ && std::chrono::steady_clock::now() < deadline) {
                    Statement poll(c);
                    poll.execDirect(waits);
                    long long n = 0;
                    if (poll.fetch() && poll.getInteger(1, n) && n > 0) {
                        Statement(c).execDirect(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend).toStdU16String());
                        cut_ = true;
                    } else {
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                }
                c.endTransaction(false);
            } catch (const std::exception& e) {
                error_ = e.what();
                if (!told)
                    locked.set_value();
            }
        });
        ready.wait();
    }
    ~LinkCutter() { finish(); }
    // True once the page's process was ended; waits for the other connection to let go.
    bool finish()
    {
        if (thread_.joinable())
            thread_.join();
        if (!error_.empty())
            ADD_FAILURE() << error_;
        return cut_;
    }

private:
    std::thread thread_;
    std::atomic<bool> cut_{false};
    std::string error_;
};

class FailurePages : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        ui.MenuItem_AllowLowerCase->setChecked(true);
        ui.MenuItem_DefaultNulls->setChecked(false);
    }
    void query() { BitBtn_QueryClick(*env, ui.BitBtn_Query); }
    void remove()
    {
        confirmAnswer = mrYes;
        BitBtn_RemoveClick(*env, ui.BitBtn_Remove);
    }
    int backend()
    {
        return rows(QStringLiteral("SELECT pg_backend_pid()")).value(0).toInt();
    }
};

// A configured unique column holding NULL: "= ''" would find the row that holds '' (or none). The
// record is found by its own row; shown, updated, given a value, added and removed as itself.
TEST_P(FailurePages, ANullUniqueValueIsFoundByItsRow)
{
    if (!useParamDb())
        GTEST_SKIP() << "no PostgreSQL server";
    recreate(QStringLiteral("qvfp_codes"), QStringLiteral("code varchar(10), name varchar(20), note text"));
    exec({QStringLiteral("INSERT INTO qvfp_codes VALUES ('A1', 'one', 'memo one')"),
          QStringLiteral("INSERT INTO qvfp_codes VALUES (NULL, 'two', 'memo two')"),
          QStringLiteral("INSERT INTO qvfp_codes VALUES ('', 'three', 'memo three')")});
    state.UniqueFields = QStringList{QStringLiteral("QVFP_CODES=CODE")};
    build(QStringLiteral("qvfp_codes"));
    query();
    execute();
    ASSERT_EQ(state.RecordKeys.size(), 3);

    // Each record shows its own row, and says so.
    std::map<QString, int> at;
    for (int i = 0; i < 3; ++i) {
        show(i);
        EXPECT_TRUE(state.RecordShown);
        EXPECT_EQ(memo("note")->toPlainText(), QStringLiteral("memo ") + edit("name")->text());
        EXPECT_TRUE(panel0.text().startsWith(QStringLiteral("QVFP_CODES  Record  %1 of 3          ").arg(i + 1)))
            << panel0.text().toStdString();
        at[edit("name")->text()] = i;
    }
    ASSERT_EQ(at.size(), 3u);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    show(at["two"]);
    EXPECT_EQ(edit("code")->Hint, QStringLiteral("null"));
    show(at["three"]);
    EXPECT_EQ(edit("code")->text(), QString());
    EXPECT_NE(edit("code")->Hint, QStringLiteral("null"));

    // Updated, it stays NULL and is found again by its new values.
    show(at["two"]);
    update();
    type("name", "two!");
    execute();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(rows("SELECT name, note FROM qvfp_codes WHERE code IS NULL"), QStringList{"two!|memo two"});
    EXPECT_EQ(rows("SELECT count(*) FROM qvfp_codes"), QStringList{"3"});
    EXPECT_EQ(edit("name")->text(), QStringLiteral("two!"));
    EXPECT_TRUE(IsNullKeyEntry(state.RecordKeys.at(at["two"])));

    // Given a value, it is found by it.
    update();
    type("code", "B2");
    execute();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(rows("SELECT code FROM qvfp_codes WHERE name = 'two!'"), QStringList{"B2"});
    EXPECT_EQ(state.RecordKeys.at(at["two"]), QStringLiteral("B2"));
    EXPECT_EQ(edit("code")->text(), QStringLiteral("B2"));

    // Added with NULL, it is shown as the row stored, and removed alone.
    add();
    markNull("code");
    type("name", "four");
    type("note", "memo four");
    execute();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(rows("SELECT name, note FROM qvfp_codes WHERE code IS NULL"), QStringList{"four|memo four"});
    ASSERT_EQ(state.RecordKeys.size(), 4);
    EXPECT_TRUE(IsNullKeyEntry(state.RecordKeys.last()));
    EXPECT_EQ(edit("name")->text(), QStringLiteral("four"));
    EXPECT_EQ(memo("note")->toPlainText(), QStringLiteral("memo four"));
    remove();
    EXPECT_EQ(messages.size(), 1) << "the question alone";
    EXPECT_EQ(rows("SELECT name FROM qvfp_codes ORDER BY name"), (QStringList{"one", "three", "two!"}));
    EXPECT_EQ(state.RecordKeys.size(), 3);
}

// The link to the server is lost while an update, an add, a removal or a display waits on the
// server: one clear message, nothing typed lost (the mode stays to try again), and a record that
// could not be read leaves a page that says so. Tried again, each connects afresh.
TEST_P(FailurePages, ALostLinkIsToldOnceAndLosesNothingTyped)
{
    if (!useParamDb())
        GTEST_SKIP() << "no PostgreSQL server";
    if (!pg())
        GTEST_SKIP() << "only a server drops a link";
    const QString table = QStringLiteral("qvfp_link");
    enum Action { Update, Add, Remove, Next };
    for (Action action : {Update, Add, Remove, Next}) {
        SCOPED_TRACE(int(action));
        recreate(table, QStringLiteral("id serial primary key, city varchar(20)"));
        exec({QStringLiteral("INSERT INTO qvfp_link (city) VALUES ('Cork'), ('Galway'), ('Sligo')")});
        build(table);
        state.RecordKeys = QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        show(0);
        messages.clear();
        const QStringList before = rows("SELECT id, city FROM qvfp_link ORDER BY id");
        {
            LinkCutter cutter(table, backend());
            switch (action) {
            case Update:
                update();
                type("city", "Tralee");
                execute();
                break;
            case Add:
                add();
                type("city", "Tralee");
                execute();
                break;
            case Remove:
                remove();
                break;
            case Next:
                go(ui.BitBtn_Next);
                break;
            }
            EXPECT_TRUE(cutter.finish()) << "the page's statement never waited on the lock";
        }
        EXPECT_EQ(rows("SELECT id, city FROM qvfp_link ORDER BY id"), before);

        switch (action) {
        case Update:
        case Add: {
            ASSERT_EQ(messages.size(), 1) << messages.join("\n---\n").toStdString();
            EXPECT_TRUE(messages.at(0).endsWith(action == Update
                                                    ? QStringLiteral("Nothing was stored: the record is as it was before the update.")
                                                    : QStringLiteral("Nothing was stored: the record was not added.")))
                << messages.at(0).toStdString();
            EXPECT_TRUE(action == Update ? state.InUpdateMode : state.InAddMode);
            EXPECT_EQ(edit("city")->text(), QStringLiteral("Tralee")) << "what was typed stays";
            EXPECT_TRUE(ui.BitBtn_Execute->isEnabled());
            execute();
            EXPECT_EQ(messages.size(), 1) << messages.join("\n---\n").toStdString();
            EXPECT_FALSE(state.InUpdateMode || state.InAddMode);
            EXPECT_EQ(rows("SELECT count(*) FROM qvfp_link WHERE city = 'Tralee'"), QStringList{"1"});
            EXPECT_EQ(rows("SELECT count(*) FROM qvfp_link"), QStringList{action == Update ? "3" : "4"});
            EXPECT_EQ(edit("city")->text(), QStringLiteral("Tralee"));
            EXPECT_TRUE(state.RecordShown);
            break;
        }
        case Remove:
            ASSERT_EQ(messages.size(), 2) << messages.join("\n---\n").toStdString();  // the question, then the failure
            EXPECT_TRUE(messages.at(1).startsWith(QStringLiteral("An error occured when deleting from the qvfp_link table.")));
            EXPECT_TRUE(messages.at(1).endsWith(QStringLiteral("Nothing was deleted."))) << messages.at(1).toStdString();
            EXPECT_EQ(state.RecordKeys.size(), 3);
            EXPECT_EQ(edit("city")->text(), QStringLiteral("Cork")) << "the record stays shown as stored";
            EXPECT_TRUE(panel0.text().startsWith(QStringLiteral("QVFP_LINK  Record  1 of 3          ")))
                << panel0.text().toStdString();
            EXPECT_TRUE(ui.BitBtn_Remove->isEnabled());
            remove();
            EXPECT_EQ(messages.size(), 3);
            EXPECT_EQ(rows("SELECT city FROM qvfp_link ORDER BY id"), (QStringList{"Galway", "Sligo"}));
            EXPECT_EQ(edit("city")->text(), QStringLiteral("Galway"));
            break;
        case Next:
            ASSERT_EQ(messages.size(), 1) << messages.join("\n---\n").toStdString();
            EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("Record 2 of 3 of the QVFP_LINK table could not be read:")))
                << messages.at(0).toStdString();
            EXPECT_TRUE(messages.at(0).contains(QStringLiteral("WHERE id = 2")));
            EXPECT_EQ(edit("city")->text(), QString());
            EXPECT_TRUE(panel0.text().startsWith(QStringLiteral("QVFP_LINK  Could not read record 2 of 3          ")))
                << panel0.text().toStdString();
            EXPECT_FALSE(ui.BitBtn_Update->isEnabled());
            EXPECT_FALSE(ui.BitBtn_Remove->isEnabled());
            ASSERT_TRUE(ui.BitBtn_Next->isEnabled()) << "the user can move on";
            go(ui.BitBtn_Next);
            EXPECT_EQ(messages.size(), 1);
            EXPECT_EQ(edit("city")->text(), QStringLiteral("Sligo"));
            EXPECT_TRUE(panel0.text().startsWith(QStringLiteral("QVFP_LINK  Record  3 of 3          ")));
            EXPECT_TRUE(ui.BitBtn_Update->isEnabled());
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, FailurePages, ::testing::Values(Db::Sqlite, Db::Postgres), DbName);

} // namespace
