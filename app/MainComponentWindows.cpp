#include "app/MainComponent.h"

//==============================================================================
void MainComponent::promptSaveBeforeQuit (std::function<void()> continuation)
{
    if (quitPromptShowing)
        return;

    if (continuation != nullptr)
        continuation();
}
