// Resource ids of orvlib: the numbered messages and the splash dialog.
#pragma once

// Splash dialog BLAZER.
#define IDC_SPLASH_TITLE 101
