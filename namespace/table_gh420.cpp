// Parameter table of the HF long-range reader type 42; its rows stand in table_gh420_rows.h.

#include "namespace/namespace_tables.h"
#include "namespace/table_gh420_rows.h"

namespace NamespaceTables {

constinit const NamespaceTable BuildNamespaceGh420{"BuildNamespaceGh420", kGh420Rows};

}  // namespace NamespaceTables
