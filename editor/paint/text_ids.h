// Control ids of dialog FONTDATA, shared by its template and its code.
// Plain defines: the resource compiler reads this file too.
#pragma once

#define IDC_TEXT_EDIT 100
#define IDC_TEXT_SIZE 101
#define IDC_TEXT_FACE 102
#define IDC_TEXT_SAMPLE 103
#define IDC_TEXT_STYLE 104
#define IDC_TEXT_UNDERLINE 105
#define IDC_TEXT_STRIKEOUT 106
#define IDC_TEXT_SWEEP 201
#define IDC_TEXT_SWEEP_OPTIONS 202
#define IDC_TEXT_BORDER 207
#define IDC_TEXT_COLOUR_MAP 208
