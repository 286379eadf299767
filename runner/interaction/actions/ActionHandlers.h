// The action handlers, by group, for the family's registration.
#pragma once
#include "interaction/actions/ActionSupport.h"

KW_ACTION(A_Inert);

// Relative flag, motion, paths, instances.
KW_ACTION(A_SetRelative);
KW_ACTION(A_Move);
KW_ACTION(A_SetMotion);
KW_ACTION(A_SetHSpeed);
KW_ACTION(A_SetVSpeed);
KW_ACTION(A_SetGravity);
KW_ACTION(A_SetFriction);
KW_ACTION(A_MovePoint);
KW_ACTION(A_MoveTo);
KW_ACTION(A_MoveStart);
KW_ACTION(A_MoveRandom);
KW_ACTION(A_Snap);
KW_ACTION(A_Wrap);
KW_ACTION(A_ReverseXDir);
KW_ACTION(A_ReverseYDir);
KW_ACTION(A_MoveContact);
KW_ACTION(A_Bounce);
KW_ACTION(A_Path);
KW_ACTION(A_PathEnd);
KW_ACTION(A_PathPosition);
KW_ACTION(A_PathSpeed);
KW_ACTION(A_LinearStep);
KW_ACTION(A_PotentialStep);
KW_ACTION(A_KillObject);
KW_ACTION(A_CreateObject);
KW_ACTION(A_CreateObjectMotion);
KW_ACTION(A_CreateObjectRandom);
KW_ACTION(A_ChangeObject);
KW_ACTION(A_KillPosition);

// Questions.
KW_ACTION(A_IfEmpty);
KW_ACTION(A_IfCollision);
KW_ACTION(A_IfObject);
KW_ACTION(A_IfNumber);
KW_ACTION(A_IfQuestion);
KW_ACTION(A_IfDice);
KW_ACTION(A_IfMouse);
KW_ACTION(A_IfAligned);
KW_ACTION(A_IfVariable);
KW_ACTION(A_IfPreviousRoom);
KW_ACTION(A_IfNextRoom);

// Scripts, rooms, timing, messages, the game, resources, sounds and the sprite of self.
KW_ACTION(A_If);
KW_ACTION(A_ExecuteScript);
KW_ACTION(A_Inherited);
KW_ACTION(A_AnotherRoom);
KW_ACTION(A_CurrentRoom);
KW_ACTION(A_PreviousRoom);
KW_ACTION(A_NextRoom);
KW_ACTION(A_SetAlarm);
KW_ACTION(A_Sleep);
KW_ACTION(A_SetTimeline);
KW_ACTION(A_SetTimelinePosition);
KW_ACTION(A_SetTimelineSpeed);
KW_ACTION(A_TimelineSet);
KW_ACTION(A_TimelineStart);
KW_ACTION(A_TimelinePause);
KW_ACTION(A_TimelineStop);
KW_ACTION(A_Message);
KW_ACTION(A_ShowInfo);
KW_ACTION(A_EndGame);
KW_ACTION(A_RestartGame);
KW_ACTION(A_SaveGame);
KW_ACTION(A_LoadGame);
KW_ACTION(A_ReplaceSprite);
KW_ACTION(A_ReplaceSound);
KW_ACTION(A_ReplaceBackground);
KW_ACTION(A_Sound);
KW_ACTION(A_EndSound);
KW_ACTION(A_IfSound);
KW_ACTION(A_SetSprite);
KW_ACTION(A_SpriteSet);
KW_ACTION(A_SpriteTransform);
KW_ACTION(A_SpriteColour);

// Score, lives, health, captions, high scores.
KW_ACTION(A_SetScore);
KW_ACTION(A_IfScore);
KW_ACTION(A_DrawScore);
KW_ACTION(A_SetLife);
KW_ACTION(A_IfLife);
KW_ACTION(A_DrawLife);
KW_ACTION(A_DrawLifeImages);
KW_ACTION(A_SetHealth);
KW_ACTION(A_IfHealth);
KW_ACTION(A_DrawHealth);
KW_ACTION(A_SetCaption);
KW_ACTION(A_HighscoreShow);
KW_ACTION(A_HighscoreClear);

// Particles and effects.
KW_ACTION(A_PartSystCreate);
KW_ACTION(A_PartSystDestroy);
KW_ACTION(A_PartSystClear);
KW_ACTION(A_PartTypeCreateOld);
KW_ACTION(A_PartTypeCreate);
KW_ACTION(A_PartTypeColour);
KW_ACTION(A_PartTypeLife);
KW_ACTION(A_PartTypeSpeed);
KW_ACTION(A_PartTypeGravity);
KW_ACTION(A_PartTypeSecondary);
KW_ACTION(A_PartEmitCreate);
KW_ACTION(A_PartEmitDestroy);
KW_ACTION(A_PartEmitBurst);
KW_ACTION(A_PartEmitStream);
KW_ACTION(A_Effect);

// CD audio, the cursor, web pages, the window, snapshots.
KW_ACTION(A_CDPlay);
KW_ACTION(A_CDStop);
KW_ACTION(A_CDPause);
KW_ACTION(A_CDResume);
KW_ACTION(A_CDPresent);
KW_ACTION(A_CDPlaying);
KW_ACTION(A_SetCursor);
KW_ACTION(A_Webpage);
KW_ACTION(A_Fullscreen);
KW_ACTION(A_Snapshot);

// Drawing.
KW_ACTION(A_DrawSprite);
KW_ACTION(A_DrawBackground);
KW_ACTION(A_DrawText);
KW_ACTION(A_DrawTextTransformed);
KW_ACTION(A_DrawVariable);
KW_ACTION(A_DrawRectangle);
KW_ACTION(A_DrawGradientHor);
KW_ACTION(A_DrawGradientVert);
KW_ACTION(A_DrawEllipse);
KW_ACTION(A_DrawEllipseGradient);
KW_ACTION(A_DrawLine);
KW_ACTION(A_DrawArrow);
KW_ACTION(A_Colour);
KW_ACTION(A_Font);

// The action particle state (system and slots) back to none.
void ActionParticles_Reset();
// The action particle system (-1 none) and the type a slot names (-1 none or outside 0-15).
int32_t ActionParticles_System();
int32_t ActionParticles_Type(int32_t slot);
// The emitter number an emitter slot holds (-1 none or outside 0-15).
int32_t ActionParticles_Emitter(int32_t slot);
