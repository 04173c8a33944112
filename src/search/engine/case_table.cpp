/*
 * Fills the table on the first call, once even when threads race, and shares it from then on.
 */
#include "search/engine/case_table.h"

#include <memory>

namespace pd::search::engine {

const UpperTable& SystemUpperTable() {
  static const std::unique_ptr<UpperTable> table = [] {
    auto t = std::make_unique<UpperTable>();
    detail::FillUpperTable(t->upper);
    return t;
  }();
  return *table;
}

}  // namespace pd::search::engine
