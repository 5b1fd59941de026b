#include "processing/operation_table.h"

namespace pictavo {

const std::vector<TOperation>& EffectOperations() {
  static const std::vector<TOperation> table = {};
  return table;
}

}  // namespace pictavo
