#include "processing/operation_table.h"

namespace pictavo {

const std::vector<TOperation>& CoreOperations() {
  static const std::vector<TOperation> table = {};
  return table;
}

}  // namespace pictavo
