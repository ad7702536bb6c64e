#pragma once
// Workbooks made in the test with libxlsxwriter, and a logged-in fresh database.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/sessionfixture.h"
#include "platform/dialogs.h"

// Writes the rows into the first sheet; doubles become number cells, everything else text.
inline QString WriteWorkbook(const QString& path, const std::vector<QVariantList>& rows) {
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) {
      const QVariant& v = rows[r][c];
      if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
        worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
      else if (!v.toString().isEmpty())
        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
    }
  EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
  return path;
}

// The result texts of the operator's listed rows, in list order.
inline QStringList ImportStatuses() {
  QStringList out;
  TQuery q;
  OpenQuery(q, "select id_status from tzb_importdata where a_name='admin' order by id");
  for (; !q.eof(); q.next()) out << q.text("id_status");
  return out;
}

class ImportTest : public SessionDbTest {
protected:
  ImportTest() { SetProgramDir(db.dir().path()); }
  QString book(const QString& name, const std::vector<QVariantList>& rows) {
    return WriteWorkbook(tmp.filePath(name), rows);
  }
  QTemporaryDir tmp;
  DialogScript script;
};
