#pragma once
// The four transformation dialogs on screen, thin widgets over the
// controllers of generators/transform_dialogs.h. Each runs modally and
// answers the dialog's result: kDialogOk, kDialogCancel, or the result of
// the picking state "&Point At" asks for (PickTranslate, PickRotate,
// PickScale, PickMirror1).
// The controller's fields hold what the user entered when the answer is
// not Cancel.
#include <functional>
#include <string_view>

class QWidget;

namespace qm::gen {

class TTranslateDialog;
class TRotateDialog;
class TScaleDialog;
class TMirrorDialog;

// Opens the help topic of a keyword; the dialogs' Help buttons ask for
// "qmh_TranslateForm", "qmh_RotateForm", "qmh_ScaleForm" or "qmh_MirrorForm"
// and stay open.
using THelpRequest = std::function<void(std::string_view keyword)>;

int RunTranslateForm(QWidget* parent, TTranslateDialog& dialog, const THelpRequest& help = {});
int RunRotateForm(QWidget* parent, TRotateDialog& dialog, const THelpRequest& help = {});
int RunScaleForm(QWidget* parent, TScaleDialog& dialog, const THelpRequest& help = {});
int RunMirrorForm(QWidget* parent, TMirrorDialog& dialog, const THelpRequest& help = {});

}  // namespace qm::gen
