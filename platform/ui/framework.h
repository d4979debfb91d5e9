// The dialog framework in one include: application, windows, dialogs, controls, data
// exchange, message boxes, string and image tables, folder browser, shell "open" and wait
// cursor. See each header for what it offers and its thread rules.
#pragma once

#include "platform/ui/app.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/ip_address_ctrl.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/rich_edit_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/folder_browser.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/ui/picture_table.h"
#include "platform/ui/shell_execute.h"
#include "platform/ui/string_table.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/win_types.h"
#include "platform/ui/window.h"
