#pragma once
// Where the back end's data lives and how one connection talks to it: a SQLite file (the
// embedded default) or a PostgreSQL database given by URL. Statements always take their values
// as bound parameters.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace backend {

// Error number of a failed database statement ("call failed" in the error log).
inline constexpr long kDatabaseError = 3146;

enum class Dialect { SQLite, PostgreSQL };

struct DatabaseLocation {
    Dialect dialect = Dialect::SQLite;
    QString path;  // SQLite: the file
    // PostgreSQL: postgresql://user[:password]@host[:port]/database[?schema=name&other=option]
    QString host, user, password, databaseName, schema, connectOptions;
    int port = 5432;

    // A path (or file: URL) means SQLite; postgres:// or postgresql:// means PostgreSQL.
    // Throws records::Error on a URL it cannot use.
    static DatabaseLocation Parse(const QString& text);
    // For messages: never shows the password.
    QString describe() const;
};

// The default SQLite file: "halberon.sqlite" in the data folder of the application HALBERON
// (QStandardPaths' AppDataLocation for that name), whichever program asks.
QString DefaultDatabasePath();

// One open connection with its dialect. Not thread-safe: a connection belongs to the thread that
// opened it.
class Sql {
  public:
    Sql(const QSqlDatabase& db, Dialect dialect) : db_(db), dialect_(dialect) {}

    Dialect dialect() const { return dialect_; }
    bool isPostgres() const { return dialect_ == Dialect::PostgreSQL; }
    QSqlDatabase& database() { return db_; }

    // Runs one statement with positional ("?") parameters; throws records::Error naming the
    // statement and the driver's message.
    QSqlQuery exec(const QString& statement, const QVariantList& params = {});
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& statement, const QVariantList& params = {});
    // A statement prepared once and run many times (bulk inserts).
    QSqlQuery prepare(const QString& statement);
    void run(QSqlQuery& prepared, const QVariantList& params);

    // Appended to a SELECT that must lock the rows it reads until the transaction ends. SQLite
    // has no row locks; its write transactions take the database lock when they begin.
    QString forUpdate() const { return isPostgres() ? QStringLiteral(" FOR UPDATE") : QString(); }
    // Column type of a surrogate key filled by the database.
    QString identityColumn() const;

  private:
    QSqlDatabase db_;
    Dialect dialect_;
};

// Opens a new connection under the given (unique) name in the calling thread. Throws
// records::Error when the database cannot be reached. A SQLite file and its folder are created.
QSqlDatabase OpenConnection(const DatabaseLocation& location, const QString& connectionName);

// Text of a value bound as a date, as both engines store and compare it.
QVariant SqlDate(const class QDate& date);

}  // namespace backend
