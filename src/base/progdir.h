#pragma once
#include <QString>

// The program folder: the folder of the executable, where data, report, Layout,
// picture, skinfiles, tmp and the default backup folder lie. Tests point it elsewhere.
QString ProgramDir();
void SetProgramDir(const QString& dir);
// ProgramDir() + "/" + relative, with the folder separators of the platform.
QString ProgramPath(const QString& relative);
