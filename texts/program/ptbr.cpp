// Not translated yet: this table is empty.
#include "texts/text_tables.h"

namespace qb {
const TextTable kProgramTextsPTBR{};
}  // namespace qb
