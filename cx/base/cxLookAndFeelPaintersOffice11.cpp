// The Office 2003 look: the ultra-flat look in the Office 2003 scheme's colours.
#include "cx/base/cxLookAndFeelPainters.h"

#include "cx/base/cxLookAndFeelPaintersLooks.h"

// Until the scheme's colours are there, the header shades answer the classic colours.
TColor TcxOffice11LookAndFeelPainter::GetHeaderGradientEndColor() const { return clBtnFace; }

TColor TcxOffice11LookAndFeelPainter::GetHeaderBottomEdgeColor() const { return clBtnShadow; }

TColor TcxOffice11LookAndFeelPainter::GetHeaderLeftEdgeColor() const { return clWhite; }

TColor TcxOffice11LookAndFeelPainter::GetHeaderGradientStartColor() const { return clBtnFace; }
