/*
 * Builds the operation table once, on first use, from the core operations followed by the effect
 * operations, and finds an entry by its exact option text.
 */
#include "processing/operation_table.h"

namespace pictavo {

const std::vector<TOperation>& Operations() {
  static const std::vector<TOperation> table = [] {
    std::vector<TOperation> all = CoreOperations();
    const std::vector<TOperation>& effects = EffectOperations();
    all.insert(all.end(), effects.begin(), effects.end());
    return all;
  }();
  return table;
}

const TOperation* FindOperation(const std::string& option) {
  for (const TOperation& op : Operations())
    if (option == op.Option) return &op;
  // Unknown options give null.
  return nullptr;
}

}  // namespace pictavo
