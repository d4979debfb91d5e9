// The parameter tables of every namespace builder, one object per builder routine of the
// reader object and named after it. Each table source of this folder defines the tables of
// one group of reader types; namespace_dispatch.h says which reader type loads which table.
//
// Immutable, constant-initialised data: safe to read from any thread at any time, static
// initialisation included.
#pragma once

#include "namespace/namespace_table.h"

namespace NamespaceTables {

// Desktop, access-control and controller reader types.
extern const NamespaceTable BuildNamespaceKdrP07;
extern const NamespaceTable BuildNamespaceKdr12;
extern const NamespaceTable BuildNamespaceKdr13;
extern const NamespaceTable BuildNamespaceKdr14;
extern const NamespaceTable BuildNamespaceKdr15;
extern const NamespaceTable BuildNamespaceKdr16;
extern const NamespaceTable BuildNamespaceKdr17;
extern const NamespaceTable BuildNamespaceKdr18;
extern const NamespaceTable BuildNamespaceKdr19;
extern const NamespaceTable BuildNamespaceKdr21;
extern const NamespaceTable BuildNamespaceKdr23;
extern const NamespaceTable BuildNamespaceKdr24;
extern const NamespaceTable BuildNamespacePyl18;
extern const NamespaceTable BuildNamespaceDoorWiseHighEnd;

// HF reader types.
extern const NamespaceTable BuildNamespaceGh412;
extern const NamespaceTable BuildNamespaceGh42;
extern const NamespaceTable BuildNamespaceGh420;
extern const NamespaceTable BuildNamespaceGh425A;
extern const NamespaceTable BuildNamespaceGh425B;
extern const NamespaceTable BuildNamespaceP07;
extern const NamespaceTable BuildNamespaceTbj61;
extern const NamespaceTable BuildNamespaceDk63;
extern const NamespaceTable BuildNamespaceDk71;
extern const NamespaceTable BuildNamespaceOem1;
extern const NamespaceTable BuildNamespaceTbj63;
extern const NamespaceTable BuildNamespaceTbj71;
extern const NamespaceTable BuildNamespaceTbjs63;

// UHF reader types.
extern const NamespaceTable BuildNamespaceYocU45Dm;
extern const NamespaceTable BuildNamespaceYocU45Ga;
extern const NamespaceTable BuildNamespaceWrisGo;
extern const NamespaceTable BuildNamespaceDw07;
extern const NamespaceTable BuildNamespaceGhw410;
extern const NamespaceTable BuildNamespaceGhw412;
extern const NamespaceTable BuildNamespaceGhw420;
extern const NamespaceTable BuildNamespaceGhw430;
extern const NamespaceTable BuildNamespaceGhw45iBd;
extern const NamespaceTable BuildNamespaceGhw45iPoe;
extern const NamespaceTable BuildNamespacePylU412;
extern const NamespaceTable BuildNamespacePylU45i;
extern const NamespaceTable BuildNamespaceDkw63;
extern const NamespaceTable BuildNamespaceDkw71;

}  // namespace NamespaceTables
