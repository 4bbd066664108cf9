// The tables carry a version; an older database is brought up to date with its data, a newer
// one is refused.
#include "backend/schema.h"
#include "records/errors.h"
#include "support.h"

namespace backend::test {
namespace {

class Schema : public ::testing::TestWithParam<Dialect> {
  protected:
    void SetUp() override {
        database = std::make_unique<ScratchDatabase>(GetParam());
        if (!database->available()) GTEST_SKIP() << ScratchDatabase::SkipReason().toStdString();
    }
    // Runs `work` on a connection of its own, closed afterwards.
    template <class F>
    void WithConnection(F work) {
        const QString name = QStringLiteral("schema-test");
        {
            QSqlDatabase db = OpenConnection(DatabaseLocation::Parse(database->location()), name);
            Sql sql(db, GetParam());
            work(sql);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // What opening the database throws ("" when it opens).
    std::string OpenError() {
        try {
            SqlBackEnd opened(DatabaseLocation::Parse(database->location()));
            return {};
        } catch (const records::Error& e) {
            return e.Description();
        }
    }
    std::unique_ptr<ScratchDatabase> database;
};

TEST_P(Schema, ANewDatabaseGetsTheCurrentVersionOnce) {
    {
        SqlBackEnd first(DatabaseLocation::Parse(database->location()));
        EXPECT_EQ(SchemaVersion(first.connection()), kSchemaVersion);
        first.connection().exec(
            QStringLiteral("INSERT INTO officers (officer_id, name)"
                           " VALUES (7, 'Kept')"));
    }
    SqlBackEnd again(DatabaseLocation::Parse(database->location()));
    EXPECT_EQ(SchemaVersion(again.connection()), kSchemaVersion);
    const auto officers = again.Officers();
    ASSERT_EQ(officers.size(), 1u);
    EXPECT_EQ(officers[0].name, "Kept");
    EXPECT_EQ(again.CodeTable("BNKRPTCY").size(), 3u);
}

TEST_P(Schema, VersionOneIsUpgradedWithItsNumbersAndPayments) {
    WithConnection([](Sql& sql) {
        UpgradeSchema(sql, 1);
        ASSERT_EQ(SchemaVersion(sql), 1);
        for (const char* s : {
                 "INSERT INTO officers (officer_id, name) VALUES (101, 'A')",
                 "INSERT INTO users (user_name, officer_id) VALUES ('officer', 101)",
                 "INSERT INTO customers (cust_id, name) VALUES ('1', 'Old')",
                 "INSERT INTO cases (cust_id, case_id, status) VALUES ('1', 'C1', 'O')",
                 "UPDATE number_sequences SET last_value = 100005 WHERE kind = 'R'",
                 "INSERT INTO returned_numbers (kind, number) VALUES ('R', 100002)",
                 "INSERT INTO returned_numbers (kind, number) VALUES ('R', 100005)",
             })
            sql.exec(S(s));
        sql.exec(QStringLiteral("INSERT INTO payments (case_key, receipt_nbr, amount, paid_on,"
                                " posted_by) VALUES ((SELECT case_key FROM cases), '100005',"
                                " 10000, ?, 'officer')"),
                 {SqlDate(QDate(2024, 1, 2))});
    });
    SqlBackEnd backEnd(DatabaseLocation::Parse(database->location()));
    EXPECT_EQ(SchemaVersion(backEnd.connection()), kSchemaVersion);
    EXPECT_EQ(Select(backEnd.connection(),
                     S("SELECT number, holder FROM issued_numbers ORDER BY number")),
              "100002|-;100005|officer;");
    // The pooled number comes again; the one a payment carries never does.
    EXPECT_EQ(backEnd.NextNumber("officer", "R"), "100002");
    EXPECT_EQ(backEnd.NextNumber("officer", "R"), "100006");
}

TEST_P(Schema, VersionTwoTakesTrusteeNamesOfSeventyTwoCharacters) {
    const QString name(72, QLatin1Char('T'));
    WithConnection([](Sql& sql) {
        UpgradeSchema(sql, 2);
        sql.exec(QStringLiteral("INSERT INTO customers (cust_id, name) VALUES ('1', 'Old')"));
    });
    SqlBackEnd backEnd(DatabaseLocation::Parse(database->location()));
    EXPECT_EQ(SchemaVersion(backEnd.connection()), kSchemaVersion);
    backEnd.connection().exec(
        QStringLiteral("INSERT INTO cases (cust_id, case_id, status, trustee_name)"
                       " VALUES ('1', 'C1', 'O', ?)"),
        {name});
    EXPECT_EQ(Select(backEnd.connection(), S("SELECT trustee_name FROM cases")),
              name.toStdString() + ";");
}

TEST_P(Schema, VersionThreeCaseNumbersBecomeOneWhateverTheirLetterCase) {
    WithConnection([](Sql& sql) {
        UpgradeSchema(sql, 3);
        for (const char* s : {
                 "INSERT INTO customers (cust_id, name) VALUES ('1', 'Old')",
                 // Filed again in lower case while the dismissed case stayed listed.
                 "INSERT INTO cases (cust_id, case_id, status) VALUES ('1', '2019BK0007', 'D')",
                 "INSERT INTO cases (cust_id, case_id, status) VALUES ('1', '2019bk0007', 'O')",
                 // Two cases in force that differ only in letter case.
                 "INSERT INTO cases (cust_id, case_id, status) VALUES ('1', '2018BK0003', 'W')",
                 "INSERT INTO cases (cust_id, case_id, status) VALUES ('1', '2018bk0003', 'O')",
             }) {
            sql.exec(QString::fromUtf8(s));
        }
    });
    // Two cases in force are not joined.
    EXPECT_NE(OpenError().find("customer 1: 2018BK0003 and 2018bk0003"), std::string::npos);
    WithConnection([](Sql& sql) {
        EXPECT_EQ(SchemaVersion(sql), 3) << "nothing changed";
        sql.exec(QStringLiteral("UPDATE cases SET status = 'D' WHERE case_id = '2018BK0003'"));
    });

    SqlBackEnd backEnd(DatabaseLocation::Parse(database->location()));
    EXPECT_EQ(SchemaVersion(backEnd.connection()), kSchemaVersion);
    EXPECT_EQ(Select(backEnd.connection(), S("SELECT case_id, status FROM cases"
                                             " WHERE archived_at IS NULL ORDER BY case_id")),
              "2018BK0003|O;2019BK0007|O;");
    EXPECT_EQ(Select(backEnd.connection(), S("SELECT COUNT(*) FROM case_history WHERE action ="
                                             " 'ARCHIVE' AND case_id = '2019BK0007'")),
              "1;");
}

TEST_P(Schema, ADatabaseOfANewerProgramIsRefused) {
    WithConnection([](Sql& sql) {
        UpgradeSchema(sql);
        sql.exec(QStringLiteral("UPDATE schema_info SET version = ?"), {kSchemaVersion + 1});
    });
    EXPECT_NE(OpenError().find("newer program"), std::string::npos);
}

TEST(DatabaseLocation, ReadsPathsAndPostgresUrls) {
    const auto file = DatabaseLocation::Parse(QStringLiteral("relative/demo.sqlite"));
    EXPECT_EQ(file.dialect, Dialect::SQLite);
    EXPECT_TRUE(file.path.endsWith(QStringLiteral("/relative/demo.sqlite")));
    const auto pg = DatabaseLocation::Parse(
        QStringLiteral("postgresql://clerk:s3cret@db.example:6543/halberon?schema=test_1"));
    EXPECT_EQ(pg.dialect, Dialect::PostgreSQL);
    EXPECT_EQ(pg.host, QStringLiteral("db.example"));
    EXPECT_EQ(pg.port, 6543);
    EXPECT_EQ(pg.user, QStringLiteral("clerk"));
    EXPECT_EQ(pg.password, QStringLiteral("s3cret"));
    EXPECT_EQ(pg.databaseName, QStringLiteral("halberon"));
    EXPECT_EQ(pg.schema, QStringLiteral("test_1"));
    EXPECT_FALSE(pg.describe().contains(QStringLiteral("s3cret")));
    EXPECT_THROW(DatabaseLocation::Parse(QStringLiteral("postgresql://h/db?schema=a;drop")),
                 records::Error);
    EXPECT_THROW(DatabaseLocation::Parse(QStringLiteral("  ")), records::Error);
    EXPECT_TRUE(DefaultDatabasePath().endsWith(QStringLiteral("/HALBERON/halberon.sqlite")));
}

HALBERON_BACKEND_SUITE(Schema);

}  // namespace
}  // namespace backend::test
