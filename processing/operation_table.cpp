#include "processing/operation_table.h"

namespace pictavo {

const std::vector<TOperation>& Operations() {
  static const std::vector<TOperation> table = {};
  return table;
}

const TOperation* FindOperation(const std::string& option) {
  for (const TOperation& op : Operations())
    if (option == op.Option) return &op;
  return nullptr;
}

}  // namespace pictavo
