#pragma once
// What the two programs answer on their command line before any window opens: --help and
// --version print and end the program, as Linux programs do; anything else starts it.
#include <QString>
#include <QStringList>

// The usage text of a program ("Quarrow" or "Tillory") whose program folder is dir.
QString CommandLineUsage(const QString& program, const QString& dir);
QString CommandLineVersion(const QString& program);
// Prints usage or version to out when args (without the program name) ask for it and
// returns the exit code; -1 when the program should start.
int AnswerCommandLine(const QStringList& args, const QString& program, const QString& dir, QString* out);
// For main(): the arguments and the folder of the running executable, read without an
// application object (which needs a display), printed to standard output.
int AnswerCommandLine(int argc, char** argv, const QString& program);
