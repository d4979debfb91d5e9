// The builders whose rows this folder does not carry yet. Each loads an empty table, so its
// reader types resolve no parameter name; a table's definition moves from here to its group's
// table source once its rows are there.

#include "namespace/namespace_tables.h"

namespace NamespaceTables {

constinit const NamespaceTable BuildNamespaceKdrP07{"BuildNamespaceKdrP07", {}};
constinit const NamespaceTable BuildNamespaceKdr12{"BuildNamespaceKdr12", {}};
constinit const NamespaceTable BuildNamespaceKdr13{"BuildNamespaceKdr13", {}};
constinit const NamespaceTable BuildNamespaceKdr14{"BuildNamespaceKdr14", {}};
constinit const NamespaceTable BuildNamespaceKdr15{"BuildNamespaceKdr15", {}};
constinit const NamespaceTable BuildNamespaceKdr16{"BuildNamespaceKdr16", {}};
constinit const NamespaceTable BuildNamespaceKdr17{"BuildNamespaceKdr17", {}};
constinit const NamespaceTable BuildNamespaceKdr18{"BuildNamespaceKdr18", {}};
constinit const NamespaceTable BuildNamespaceKdr19{"BuildNamespaceKdr19", {}};
constinit const NamespaceTable BuildNamespaceKdr21{"BuildNamespaceKdr21", {}};
constinit const NamespaceTable BuildNamespaceKdr23{"BuildNamespaceKdr23", {}};
constinit const NamespaceTable BuildNamespaceKdr24{"BuildNamespaceKdr24", {}};
constinit const NamespaceTable BuildNamespacePyl18{"BuildNamespacePyl18", {}};
constinit const NamespaceTable BuildNamespaceDoorWiseHighEnd{"BuildNamespaceDoorWiseHighEnd", {}};

}  // namespace NamespaceTables
