// The builders whose rows this folder does not carry yet. Each loads an empty table, so its
// reader types resolve no parameter name; a table's definition moves from here to its group's
// table source once its rows are there.

#include "namespace/namespace_tables.h"

namespace NamespaceTables {

constinit const NamespaceTable BuildNamespaceGh412{"BuildNamespaceGh412", {}};
constinit const NamespaceTable BuildNamespaceGh42{"BuildNamespaceGh42", {}};
constinit const NamespaceTable BuildNamespaceGh425A{"BuildNamespaceGh425A", {}};
constinit const NamespaceTable BuildNamespaceGh425B{"BuildNamespaceGh425B", {}};
constinit const NamespaceTable BuildNamespaceP07{"BuildNamespaceP07", {}};
constinit const NamespaceTable BuildNamespaceTbj61{"BuildNamespaceTbj61", {}};
constinit const NamespaceTable BuildNamespaceDk63{"BuildNamespaceDk63", {}};
constinit const NamespaceTable BuildNamespaceDk71{"BuildNamespaceDk71", {}};
constinit const NamespaceTable BuildNamespaceOem1{"BuildNamespaceOem1", {}};
constinit const NamespaceTable BuildNamespaceTbj63{"BuildNamespaceTbj63", {}};
constinit const NamespaceTable BuildNamespaceTbj71{"BuildNamespaceTbj71", {}};
constinit const NamespaceTable BuildNamespaceTbjs63{"BuildNamespaceTbjs63", {}};

}  // namespace NamespaceTables
