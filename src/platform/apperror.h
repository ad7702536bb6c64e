#pragma once
#include <QString>
#include <stdexcept>

// Every failure the system reports to its user is an AppError carrying the message
// in the system's own words (UTF-8 in what()).
class AppError : public std::runtime_error {
public:
  explicit AppError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

private:
  QString message_;
};

// A statement the database refused (bad statement, missing table, locked file, over-long text).
class DbError : public AppError {
public:
  DbError(const QString& message, const QString& sql) : AppError(message), sql_(sql) {}
  const QString& sql() const { return sql_; }

private:
  QString sql_;
};

// The message of any exception, in the system's text type.
QString ExceptionText(const std::exception& e);
