// Resource ids of orvlib: the numbered messages and the splash dialog.
#pragma once
