#pragma once
// The four transformation dialogs on screen, thin widgets over the
// controllers of generators/transform_dialogs.h. Each runs modally and
// answers the dialog's result: kDialogOk, kDialogCancel, or the picking
// request of "&Point At" (22 translate, 23 rotate, 24 scale, 25 mirror).
// The controller's fields hold what the user entered when the answer is
// not Cancel.
class QWidget;

namespace qm::gen {

class TTranslateDialog;
class TRotateDialog;
class TScaleDialog;
class TMirrorDialog;

int RunTranslateForm(QWidget* parent, TTranslateDialog& dialog);
int RunRotateForm(QWidget* parent, TRotateDialog& dialog);
int RunScaleForm(QWidget* parent, TScaleDialog& dialog);
int RunMirrorForm(QWidget* parent, TMirrorDialog& dialog);

}  // namespace qm::gen
