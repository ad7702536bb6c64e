/*
 * Wraps a query in a grid source that the grid shares, so cells are read from the query's result
 * on request.
 */
#include "base/gridquery.h"

#include "base/datamodule.h"
#include "platform/datagrid.h"

namespace {

// A query result read by the grid where the query holds it.
class TQuerySource : public TGridSource {
public:
  // The source holds the query by value, so it does not depend on the caller's object living on.
  explicit TQuerySource(TQuery q) : q_(std::move(q)) {}
  const QStringList& fields() const override { return q_.columns(); }
  int rowCount() const override { return q_.recordCount(); }
  QVariant value(int row, int field) const override {
    // A row outside the result gives an empty value; the field index is passed on unchecked.
    return row >= 0 && row < q_.recordCount() ? q_.value(row, field) : QVariant();
  }

private:
  TQuery q_;
};

}  // namespace

void ShowQueryInGrid(TDataGrid* grid, const TQuery& query) {
  grid->setSource(std::make_shared<TQuerySource>(query));
}

void ShowQueryInGrid(TDataGrid* grid, TQuery&& query) {
  grid->setSource(std::make_shared<TQuerySource>(std::move(query)));
}
