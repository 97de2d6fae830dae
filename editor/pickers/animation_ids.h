// Control ids of dialog IDD_ANIMATIONS, shared by its template and its code.
// Plain defines: the resource compiler reads this file too.
#pragma once

#define IDC_ANIM_FROM 100
#define IDC_ANIM_TO 101
#define IDC_ANIM_TRANSPARENT 102
#define IDC_ANIM_FROM_TEXT 200
#define IDC_ANIM_TO_TEXT 201
#define IDC_ANIM_TRANSPARENT_TEXT 202
#define IDC_ANIM_LEFT 300
#define IDC_ANIM_RIGHT 301
#define IDC_ANIM_TOP 302
#define IDC_ANIM_BOTTOM 303
#define IDC_ANIM_USE_TRANSPARENT 400
#define IDC_ANIM_USE_IMAGE 401
#define IDC_ANIM_USE_ALL 402
#define IDC_ANIM_RED_SPIN 600
#define IDC_ANIM_GREEN_SPIN 601
#define IDC_ANIM_BLUE_SPIN 602
#define IDC_ANIM_RED 700
#define IDC_ANIM_GREEN 701
#define IDC_ANIM_BLUE 702
