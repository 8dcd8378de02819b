#include "projects/AbletonExportTemplates.h"

namespace bramble::AbletonExportTemplates
{

//==============================================================================
const char* const liveSet = R"tpl(<?xml version="1.0" encoding="UTF-8"?>

<Ableton MajorVersion="5" MinorVersion="10.0_377" SchemaChangeCount="3" Creator="Brambletune" Revision="fc0fea66dc1b6378c41d79c15fae47660f1ff244">

	<LiveSet>

		<NextPointeeId Value="@@NEXT_ID@@" />

		<OverwriteProtectionNumber Value="2560" />

		<LomId Value="0" />

		<LomIdView Value="0" />

		<Tracks>

@@TRACKS@@
		</Tracks>

		<MasterTrack>

			<LomId Value="0" />

			<LomIdView Value="0" />

			<IsContentSelectedInDocument Value="false" />

			<PreferredContentViewMode Value="0" />

			<TrackDelay>

				<Value Value="0" />

				<IsValueSampleBased Value="false" />

			</TrackDelay>

			<Name>

				<EffectiveName Value="Master" />

				<UserName Value="" />

				<Annotation Value="" />

				<MemorizedFirstClipName Value="" />

			</Name>

			<ColorIndex Value="-1" />

			<AutomationEnvelopes>

				<Envelopes>

					<AutomationEnvelope Id="1">

						<EnvelopeTarget>

							<PointeeId Value="8" />

						</EnvelopeTarget>

						<Automation>

							<Events>

								<FloatEvent Id="0" Time="-63072000" Value="@@TEMPO@@" />

							</Events>

							<AutomationTransformViewState>

								<IsTransformPending Value="false" />

								<TimeAndValueTransforms />

							</AutomationTransformViewState>

						</Automation>

					</AutomationEnvelope>

				</Envelopes>

			</AutomationEnvelopes>

			<TrackGroupId Value="-1" />

			<TrackUnfolded Value="false" />

			<DevicesListWrapper LomId="0" />

			<ClipSlotsListWrapper LomId="0" />

			<ViewData Value="{}" />

			<DeviceChain>

				<AudioInputRouting>

					<Target Value="AudioIn/External/S0" />

					<UpperDisplayString Value="Ext. In" />

					<LowerDisplayString Value="1/2" />

					<MpeSettings>

						<ZoneType Value="0" />

						<FirstNoteChannel Value="1" />

						<LastNoteChannel Value="15" />

					</MpeSettings>

				</AudioInputRouting>

				<MidiInputRouting>

					<Target Value="MidiIn/External.All/-1" />

					<UpperDisplayString Value="Ext: All Ins" />

					<LowerDisplayString Value="" />

					<MpeSettings>

						<ZoneType Value="0" />

						<FirstNoteChannel Value="1" />

						<LastNoteChannel Value="15" />

					</MpeSettings>

				</MidiInputRouting>

				<AudioOutputRouting>

					<Target Value="AudioOut/External/S0" />

					<UpperDisplayString Value="Ext. Out" />

					<LowerDisplayString Value="1/2" />

					<MpeSettings>

						<ZoneType Value="0" />

						<FirstNoteChannel Value="1" />

						<LastNoteChannel Value="15" />

					</MpeSettings>

				</AudioOutputRouting>

				<MidiOutputRouting>

					<Target Value="MidiOut/None" />

					<UpperDisplayString Value="None" />

					<LowerDisplayString Value="" />

					<MpeSettings>

						<ZoneType Value="0" />

						<FirstNoteChannel Value="1" />

						<LastNoteChannel Value="15" />

					</MpeSettings>

				</MidiOutputRouting>

				<Mixer>

					<LomId Value="0" />

					<LomIdView Value="0" />

					<IsExpanded Value="true" />

					<On>

						<LomId Value="0" />

						<Manual Value="true" />

						<MidiCCOnOffThresholds>

							<Min Value="64" />

							<Max Value="127" />

						</MidiCCOnOffThresholds>

						<AutomationTarget Id="20">

							<LockEnvelope Value="0" />

						</AutomationTarget>

					</On>

					<ModulationSourceCount Value="0" />

					<ParametersListWrapper LomId="0" />

					<LastSelectedTimeableIndex Value="0" />

					<LastSelectedClipEnvelopeIndex Value="0" />

					<LastPresetRef>

						<Value />

					</LastPresetRef>

					<LockedScripts />

					<IsFolded Value="false" />

					<ShouldShowPresetName Value="false" />

					<UserName Value="" />

					<Annotation Value="" />

					<SourceContext>

						<Value />

					</SourceContext>

					<Sends />

					<Speaker>

						<LomId Value="0" />

						<Manual Value="true" />

						<MidiCCOnOffThresholds>

							<Min Value="64" />

							<Max Value="127" />

						</MidiCCOnOffThresholds>

						<AutomationTarget Id="21">

							<LockEnvelope Value="0" />

						</AutomationTarget>

					</Speaker>

					<SoloSink Value="false" />

					<PanMode Value="0" />

					<Pan>

						<LomId Value="0" />

						<Manual Value="0" />

						<MidiControllerRange>

							<Min Value="-1" />

							<Max Value="1" />

						</MidiControllerRange>

						<AutomationTarget Id="22">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="23">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</Pan>

					<SplitStereoPanL>

						<LomId Value="0" />

						<Manual Value="-1" />

						<MidiControllerRange>

							<Min Value="-1" />

							<Max Value="1" />

						</MidiControllerRange>

						<AutomationTarget Id="24">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="25">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</SplitStereoPanL>

					<SplitStereoPanR>

						<LomId Value="0" />

						<Manual Value="1" />

						<MidiControllerRange>

							<Min Value="-1" />

							<Max Value="1" />

						</MidiControllerRange>

						<AutomationTarget Id="26">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="27">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</SplitStereoPanR>

					<Volume>

						<LomId Value="0" />

						<Manual Value="1" />

						<MidiControllerRange>

							<Min Value="0.0003162277571" />

							<Max Value="1.99526238" />

						</MidiControllerRange>

						<AutomationTarget Id="28">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="29">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</Volume>

					<CrossFadeState>

						<LomId Value="0" />

						<Manual Value="1" />

						<MidiControllerRange>

							<Min Value="0" />

							<Max Value="2" />

						</MidiControllerRange>

						<AutomationTarget Id="30">

							<LockEnvelope Value="0" />

						</AutomationTarget>

					</CrossFadeState>

					<SendsListWrapper LomId="0" />

					<Tempo>

						<LomId Value="0" />

						<Manual Value="@@TEMPO@@" />

						<MidiControllerRange>

							<Min Value="60" />

							<Max Value="200" />

						</MidiControllerRange>

						<AutomationTarget Id="8">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="9">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</Tempo>

					<TimeSignature>

						<LomId Value="0" />

						<Manual Value="201" />

						<AutomationTarget Id="10">

							<LockEnvelope Value="0" />

						</AutomationTarget>

					</TimeSignature>

					<GlobalGrooveAmount>

						<LomId Value="0" />

						<Manual Value="100" />

						<MidiControllerRange>

							<Min Value="0" />

							<Max Value="131.25" />

						</MidiControllerRange>

						<AutomationTarget Id="11">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="12">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</GlobalGrooveAmount>

					<CrossFade>

						<LomId Value="0" />

						<Manual Value="0" />

						<MidiControllerRange>

							<Min Value="-1" />

							<Max Value="1" />

						</MidiControllerRange>

						<AutomationTarget Id="13">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="14">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</CrossFade>

					<TempoAutomationViewBottom Value="60" />

					<TempoAutomationViewTop Value="200" />

				</Mixer>

				<DeviceChain>

					<Devices />

					<SignalModulations />

				</DeviceChain>

			</DeviceChain>

		</MasterTrack>

		<PreHearTrack>

			<LomId Value="0" />

			<LomIdView Value="0" />

			<IsContentSelectedInDocument Value="false" />

			<PreferredContentViewMode Value="0" />

			<TrackDelay>

				<Value Value="0" />

				<IsValueSampleBased Value="false" />

			</TrackDelay>

			<Name>

				<EffectiveName Value="Master" />

				<UserName Value="" />

				<Annotation Value="" />

				<MemorizedFirstClipName Value="" />

			</Name>

			<ColorIndex Value="-1" />

			<AutomationEnvelopes>

				<Envelopes />

			</AutomationEnvelopes>

			<TrackGroupId Value="-1" />

			<TrackUnfolded Value="false" />

			<DevicesListWrapper LomId="0" />

			<ClipSlotsListWrapper LomId="0" />

			<ViewData Value="{}" />

			<DeviceChain>

				<AudioInputRouting>

					<Target Value="AudioIn/External/S0" />

					<UpperDisplayString Value="Ext. In" />

					<LowerDisplayString Value="1/2" />

					<MpeSettings>

						<ZoneType Value="0" />

						<FirstNoteChannel Value="1" />

						<LastNoteChannel Value="15" />

					</MpeSettings>

				</AudioInputRouting>

				<MidiInputRouting>

					<Target Value="MidiIn/External.All/-1" />

					<UpperDisplayString Value="Ext: All Ins" />

					<LowerDisplayString Value="" />

					<MpeSettings>

						<ZoneType Value="0" />

						<FirstNoteChannel Value="1" />

						<LastNoteChannel Value="15" />

					</MpeSettings>

				</MidiInputRouting>

				<AudioOutputRouting>

					<Target Value="AudioOut/External/S0" />

					<UpperDisplayString Value="Ext. Out" />

					<LowerDisplayString Value="1/2" />

					<MpeSettings>

						<ZoneType Value="0" />

						<FirstNoteChannel Value="1" />

						<LastNoteChannel Value="15" />

					</MpeSettings>

				</AudioOutputRouting>

				<MidiOutputRouting>

					<Target Value="MidiOut/None" />

					<UpperDisplayString Value="None" />

					<LowerDisplayString Value="" />

					<MpeSettings>

						<ZoneType Value="0" />

						<FirstNoteChannel Value="1" />

						<LastNoteChannel Value="15" />

					</MpeSettings>

				</MidiOutputRouting>

				<Mixer>

					<LomId Value="0" />

					<LomIdView Value="0" />

					<IsExpanded Value="true" />

					<On>

						<LomId Value="0" />

						<Manual Value="true" />

						<MidiCCOnOffThresholds>

							<Min Value="64" />

							<Max Value="127" />

						</MidiCCOnOffThresholds>

						<AutomationTarget Id="40">

							<LockEnvelope Value="0" />

						</AutomationTarget>

					</On>

					<ModulationSourceCount Value="0" />

					<ParametersListWrapper LomId="0" />

					<LastSelectedTimeableIndex Value="0" />

					<LastSelectedClipEnvelopeIndex Value="0" />

					<LastPresetRef>

						<Value />

					</LastPresetRef>

					<LockedScripts />

					<IsFolded Value="false" />

					<ShouldShowPresetName Value="false" />

					<UserName Value="" />

					<Annotation Value="" />

					<SourceContext>

						<Value />

					</SourceContext>

					<Sends />

					<Speaker>

						<LomId Value="0" />

						<Manual Value="true" />

						<MidiCCOnOffThresholds>

							<Min Value="64" />

							<Max Value="127" />

						</MidiCCOnOffThresholds>

						<AutomationTarget Id="41">

							<LockEnvelope Value="0" />

						</AutomationTarget>

					</Speaker>

					<SoloSink Value="false" />

					<PanMode Value="0" />

					<Pan>

						<LomId Value="0" />

						<Manual Value="0" />

						<MidiControllerRange>

							<Min Value="-1" />

							<Max Value="1" />

						</MidiControllerRange>

						<AutomationTarget Id="42">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="43">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</Pan>

					<SplitStereoPanL>

						<LomId Value="0" />

						<Manual Value="-1" />

						<MidiControllerRange>

							<Min Value="-1" />

							<Max Value="1" />

						</MidiControllerRange>

						<AutomationTarget Id="44">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="45">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</SplitStereoPanL>

					<SplitStereoPanR>

						<LomId Value="0" />

						<Manual Value="1" />

						<MidiControllerRange>

							<Min Value="-1" />

							<Max Value="1" />

						</MidiControllerRange>

						<AutomationTarget Id="46">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="47">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</SplitStereoPanR>

					<Volume>

						<LomId Value="0" />

						<Manual Value="1" />

						<MidiControllerRange>

							<Min Value="0.0003162277571" />

							<Max Value="1.99526238" />

						</MidiControllerRange>

						<AutomationTarget Id="48">

							<LockEnvelope Value="0" />

						</AutomationTarget>

						<ModulationTarget Id="49">

							<LockEnvelope Value="0" />

						</ModulationTarget>

					</Volume>

					<CrossFadeState>

						<LomId Value="0" />

						<Manual Value="1" />

						<MidiControllerRange>

							<Min Value="0" />

							<Max Value="2" />

						</MidiControllerRange>

						<AutomationTarget Id="50">

							<LockEnvelope Value="0" />

						</AutomationTarget>

					</CrossFadeState>

					<SendsListWrapper LomId="0" />

				</Mixer>

				<DeviceChain>

					<Devices />

					<SignalModulations />

				</DeviceChain>

			</DeviceChain>

		</PreHearTrack>

		<SendsPre />

		<SceneNames>

			<Scene Id="0" Value=" 1" />

		</SceneNames>

		<Transport>

			<PhaseNudgeTempo Value="10" />

			<LoopOn Value="false" />

			<LoopStart Value="8" />

			<LoopLength Value="16" />

			<LoopIsSongStart Value="false" />

			<CurrentTime Value="0" />

			<PunchIn Value="false" />

			<PunchOut Value="false" />

			<MetronomeTickDuration Value="0" />

			<DrawMode Value="false" />

		</Transport>

		<SongMasterValues>

			<SessionScrollerPos X="0" Y="0" />

		</SongMasterValues>

		<GlobalQuantisation Value="4" />

		<AutoQuantisation Value="0" />

		<Grid>

			<FixedNumerator Value="1" />

			<FixedDenominator Value="16" />

			<GridIntervalPixel Value="20" />

			<Ntoles Value="2" />

			<SnapToGrid Value="true" />

			<Fixed Value="false" />

		</Grid>

		<ScaleInformation>

			<RootNote Value="0" />

			<Name Value="Major" />

		</ScaleInformation>

		<InKey Value="false" />

		<SmpteFormat Value="0" />

		<TimeSelection>

			<AnchorTime Value="0" />

			<OtherTime Value="0" />

		</TimeSelection>

		<SequencerNavigator>

			<BeatTimeHelper>

				<CurrentZoom Value="0.08" />

			</BeatTimeHelper>

			<ScrollerPos X="0" Y="0" />

			<ClientSize X="1000" Y="600" />

		</SequencerNavigator>

		<ViewStateLaunchPanel Value="false" />

		<ViewStateEnvelopePanel Value="false" />

		<ViewStateSamplePanel Value="true" />

		<ContentSplitterProperties>

			<Open Value="true" />

			<Size Value="180" />

		</ContentSplitterProperties>

		<ViewStates>

			<SessionIO Value="1" />

			<SessionSends Value="1" />

			<SessionReturns Value="1" />

			<SessionMixer Value="1" />

			<SessionTrackDelay Value="0" />

			<SessionCrossFade Value="0" />

			<SessionShowOverView Value="0" />

			<ArrangerIO Value="1" />

			<ArrangerReturns Value="1" />

			<ArrangerMixer Value="1" />

			<ArrangerTrackDelay Value="0" />

			<ArrangerShowOverView Value="1" />

		</ViewStates>

		<Locators>

			<Locators />

		</Locators>

		<DetailClipKeyMidis />

		<TracksListWrapper LomId="0" />

		<VisibleTracksListWrapper LomId="0" />

		<ReturnTracksListWrapper LomId="0" />

		<ScenesListWrapper LomId="0" />

		<CuePointsListWrapper LomId="0" />

		<ChooserBar Value="0" />

		<Annotation Value="" />

		<SoloOrPflSavedValue Value="true" />

		<SoloInPlace Value="true" />

		<CrossfadeCurve Value="2" />

		<LatencyCompensation Value="2" />

		<HighlightedTrackIndex Value="0" />

		<GroovePool>

			<LomId Value="0" />

			<Grooves />

		</GroovePool>

		<AutomationMode Value="false" />

		<SnapAutomationToGrid Value="true" />

		<ArrangementOverdub Value="false" />

		<ColorSequenceIndex Value="0" />

		<AutoColorPickerForPlayerAndGroupTracks>

			<NextColorIndex Value="16" />

		</AutoColorPickerForPlayerAndGroupTracks>

		<AutoColorPickerForReturnAndMasterTracks>

			<NextColorIndex Value="8" />

		</AutoColorPickerForReturnAndMasterTracks>

		<ViewData Value="{}" />

		<MidiFoldIn Value="false" />

		<MidiFoldMode Value="0" />

		<MultiClipFocusMode Value="false" />

		<MultiClipLoopBarHeight Value="0" />

		<MidiPrelisten Value="false" />

		<LinkedTrackGroups />

		<AccidentalSpellingPreference Value="3" />

		<PreferFlatRootNote Value="false" />

		<UseWarperLegacyHiQMode Value="false" />

	</LiveSet>

</Ableton>
)tpl";

//==============================================================================
const char* const audioTrack = R"tpl(<AudioTrack Id="@@TRACK_ID@@">

	<LomId Value="0" />

	<LomIdView Value="0" />

	<IsContentSelectedInDocument Value="false" />

	<PreferredContentViewMode Value="0" />

	<TrackDelay>

		<Value Value="0" />

		<IsValueSampleBased Value="false" />

	</TrackDelay>

	<Name>

		<EffectiveName Value="@@NAME@@" />

		<UserName Value="@@NAME@@" />

		<Annotation Value="" />

		<MemorizedFirstClipName Value="" />

	</Name>

	<ColorIndex Value="@@COLOR@@" />

	<AutomationEnvelopes>

		<Envelopes />

	</AutomationEnvelopes>

	<TrackGroupId Value="-1" />

	<TrackUnfolded Value="true" />

	<DevicesListWrapper LomId="0" />

	<ClipSlotsListWrapper LomId="0" />

	<ViewData Value="{}" />

	<TakeLanes>

		<TakeLanes />

		<AreTakeLanesFolded Value="true" />

	</TakeLanes>

	<LinkedTrackGroupId Value="-1" />

	<SavedPlayingSlot Value="-1" />

	<SavedPlayingOffset Value="0" />

	<Freeze Value="false" />

	<VelocityDetail Value="0" />

	<NeedArrangerRefreeze Value="true" />

	<PostProcessFreezeClips Value="0" />

	<DeviceChain>

		<AutomationLanes>

			<AutomationLanes>

				<AutomationLane Id="0">

					<SelectedDevice Value="0" />

					<SelectedEnvelope Value="0" />

					<IsContentSelectedInDocument Value="false" />

					<LaneHeight Value="68" />

				</AutomationLane>

			</AutomationLanes>

			<AreAdditionalAutomationLanesFolded Value="false" />

		</AutomationLanes>

		<ClipEnvelopeChooserViewState>

			<SelectedDevice Value="0" />

			<SelectedEnvelope Value="0" />

			<PreferModulationVisible Value="false" />

		</ClipEnvelopeChooserViewState>

		<AudioInputRouting>

			<Target Value="AudioIn/External/M0" />

			<UpperDisplayString Value="Ext. In" />

			<LowerDisplayString Value="1" />

			<MpeSettings>

				<ZoneType Value="0" />

				<FirstNoteChannel Value="1" />

				<LastNoteChannel Value="15" />

			</MpeSettings>

		</AudioInputRouting>

		<MidiInputRouting>

			<Target Value="MidiIn/External.All/-1" />

			<UpperDisplayString Value="Ext: All Ins" />

			<LowerDisplayString Value="" />

			<MpeSettings>

				<ZoneType Value="0" />

				<FirstNoteChannel Value="1" />

				<LastNoteChannel Value="15" />

			</MpeSettings>

		</MidiInputRouting>

		<AudioOutputRouting>

			<Target Value="AudioOut/Master" />

			<UpperDisplayString Value="Master" />

			<LowerDisplayString Value="" />

			<MpeSettings>

				<ZoneType Value="0" />

				<FirstNoteChannel Value="1" />

				<LastNoteChannel Value="15" />

			</MpeSettings>

		</AudioOutputRouting>

		<MidiOutputRouting>

			<Target Value="MidiOut/None" />

			<UpperDisplayString Value="None" />

			<LowerDisplayString Value="" />

			<MpeSettings>

				<ZoneType Value="0" />

				<FirstNoteChannel Value="1" />

				<LastNoteChannel Value="15" />

			</MpeSettings>

		</MidiOutputRouting>

		<Mixer>

			<LomId Value="0" />

			<LomIdView Value="0" />

			<IsExpanded Value="true" />

			<On>

				<LomId Value="0" />

				<Manual Value="true" />

				<MidiCCOnOffThresholds>

					<Min Value="64" />

					<Max Value="127" />

				</MidiCCOnOffThresholds>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

			</On>

			<ModulationSourceCount Value="0" />

			<ParametersListWrapper LomId="0" />

			<LastSelectedTimeableIndex Value="0" />

			<LastSelectedClipEnvelopeIndex Value="0" />

			<LastPresetRef>

				<Value />

			</LastPresetRef>

			<LockedScripts />

			<IsFolded Value="false" />

			<ShouldShowPresetName Value="false" />

			<UserName Value="" />

			<Annotation Value="" />

			<SourceContext>

				<Value />

			</SourceContext>

			<Sends />

			<Speaker>

				<LomId Value="0" />

				<Manual Value="@@SPEAKER@@" />

				<MidiCCOnOffThresholds>

					<Min Value="64" />

					<Max Value="127" />

				</MidiCCOnOffThresholds>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

			</Speaker>

			<SoloSink Value="false" />

			<PanMode Value="0" />

			<Pan>

				<LomId Value="0" />

				<Manual Value="0" />

				<MidiControllerRange>

					<Min Value="-1" />

					<Max Value="1" />

				</MidiControllerRange>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

				<ModulationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ModulationTarget>

			</Pan>

			<SplitStereoPanL>

				<LomId Value="0" />

				<Manual Value="-1" />

				<MidiControllerRange>

					<Min Value="-1" />

					<Max Value="1" />

				</MidiControllerRange>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

				<ModulationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ModulationTarget>

			</SplitStereoPanL>

			<SplitStereoPanR>

				<LomId Value="0" />

				<Manual Value="1" />

				<MidiControllerRange>

					<Min Value="-1" />

					<Max Value="1" />

				</MidiControllerRange>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

				<ModulationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ModulationTarget>

			</SplitStereoPanR>

			<Volume>

				<LomId Value="0" />

				<Manual Value="@@VOLUME@@" />

				<MidiControllerRange>

					<Min Value="0.0003162277571" />

					<Max Value="1.99526238" />

				</MidiControllerRange>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

				<ModulationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ModulationTarget>

			</Volume>

			<CrossFadeState>

				<LomId Value="0" />

				<Manual Value="1" />

				<MidiControllerRange>

					<Min Value="0" />

					<Max Value="2" />

				</MidiControllerRange>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

			</CrossFadeState>

			<SendsListWrapper LomId="0" />

		</Mixer>

		<MainSequencer>

			<LomId Value="0" />

			<LomIdView Value="0" />

			<IsExpanded Value="true" />

			<On>

				<LomId Value="0" />

				<Manual Value="true" />

				<MidiCCOnOffThresholds>

					<Min Value="64" />

					<Max Value="127" />

				</MidiCCOnOffThresholds>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

			</On>

			<ModulationSourceCount Value="0" />

			<ParametersListWrapper LomId="0" />

			<LastSelectedTimeableIndex Value="0" />

			<LastSelectedClipEnvelopeIndex Value="0" />

			<LastPresetRef>

				<Value />

			</LastPresetRef>

			<LockedScripts />

			<IsFolded Value="false" />

			<ShouldShowPresetName Value="false" />

			<UserName Value="" />

			<Annotation Value="" />

			<SourceContext>

				<Value />

			</SourceContext>

			<ClipSlotList>

				<ClipSlot Id="0">

					<LomId Value="0" />

					<ClipSlot>

						<Value>

@@CLIP@@
						</Value>

					</ClipSlot>

					<HasStop Value="true" />

					<NeedRefreeze Value="true" />

				</ClipSlot>

			</ClipSlotList>

			<MonitoringEnum Value="1" />

			<Sample>

				<ArrangerAutomation>

					<Events />

					<AutomationTransformViewState>

						<IsTransformPending Value="false" />

						<TimeAndValueTransforms />

					</AutomationTransformViewState>

				</ArrangerAutomation>

			</Sample>

			<VolumeModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</VolumeModulationTarget>

			<TranspositionModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</TranspositionModulationTarget>

			<GrainSizeModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</GrainSizeModulationTarget>

			<FluxModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</FluxModulationTarget>

			<SampleOffsetModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</SampleOffsetModulationTarget>

			<PitchViewScrollPosition Value="-1073741824" />

			<Recorder>

				<IsArmed Value="false" />

				<TakeCounter Value="1" />

			</Recorder>

		</MainSequencer>

		<FreezeSequencer>

			<LomId Value="0" />

			<LomIdView Value="0" />

			<IsExpanded Value="true" />

			<On>

				<LomId Value="0" />

				<Manual Value="true" />

				<MidiCCOnOffThresholds>

					<Min Value="64" />

					<Max Value="127" />

				</MidiCCOnOffThresholds>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

			</On>

			<ModulationSourceCount Value="0" />

			<ParametersListWrapper LomId="0" />

			<LastSelectedTimeableIndex Value="0" />

			<LastSelectedClipEnvelopeIndex Value="0" />

			<LastPresetRef>

				<Value />

			</LastPresetRef>

			<LockedScripts />

			<IsFolded Value="false" />

			<ShouldShowPresetName Value="false" />

			<UserName Value="" />

			<Annotation Value="" />

			<SourceContext>

				<Value />

			</SourceContext>

			<ClipSlotList>

				<ClipSlot Id="0">

					<LomId Value="0" />

					<ClipSlot>

						<Value>

						</Value>

					</ClipSlot>

					<HasStop Value="true" />

					<NeedRefreeze Value="true" />

				</ClipSlot>

			</ClipSlotList>

			<MonitoringEnum Value="1" />

			<Sample>

				<ArrangerAutomation>

					<Events />

					<AutomationTransformViewState>

						<IsTransformPending Value="false" />

						<TimeAndValueTransforms />

					</AutomationTransformViewState>

				</ArrangerAutomation>

			</Sample>

			<VolumeModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</VolumeModulationTarget>

			<TranspositionModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</TranspositionModulationTarget>

			<GrainSizeModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</GrainSizeModulationTarget>

			<FluxModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</FluxModulationTarget>

			<SampleOffsetModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</SampleOffsetModulationTarget>

			<PitchViewScrollPosition Value="-1073741824" />

			<SampleOffsetModulationScrollPosition Value="-1073741824" />

			<Recorder>

				<IsArmed Value="false" />

				<TakeCounter Value="1" />

			</Recorder>

		</FreezeSequencer>

		<DeviceChain>

			<Devices />

			<SignalModulations />

		</DeviceChain>

	</DeviceChain>

</AudioTrack>
)tpl";

//==============================================================================
const char* const midiTrack = R"tpl(<MidiTrack Id="@@TRACK_ID@@">

	<LomId Value="0" />

	<LomIdView Value="0" />

	<IsContentSelectedInDocument Value="false" />

	<PreferredContentViewMode Value="0" />

	<TrackDelay>

		<Value Value="0" />

		<IsValueSampleBased Value="false" />

	</TrackDelay>

	<Name>

		<EffectiveName Value="@@NAME@@" />

		<UserName Value="@@NAME@@" />

		<Annotation Value="" />

		<MemorizedFirstClipName Value="" />

	</Name>

	<ColorIndex Value="@@COLOR@@" />

	<AutomationEnvelopes>

		<Envelopes />

	</AutomationEnvelopes>

	<TrackGroupId Value="-1" />

	<TrackUnfolded Value="true" />

	<DevicesListWrapper LomId="0" />

	<ClipSlotsListWrapper LomId="0" />

	<ViewData Value="{}" />

	<TakeLanes>

		<TakeLanes />

		<AreTakeLanesFolded Value="true" />

	</TakeLanes>

	<LinkedTrackGroupId Value="-1" />

	<SavedPlayingSlot Value="-1" />

	<SavedPlayingOffset Value="0" />

	<Freeze Value="false" />

	<VelocityDetail Value="0" />

	<NeedArrangerRefreeze Value="true" />

	<PostProcessFreezeClips Value="0" />

	<DeviceChain>

		<AutomationLanes>

			<AutomationLanes>

				<AutomationLane Id="0">

					<SelectedDevice Value="0" />

					<SelectedEnvelope Value="0" />

					<IsContentSelectedInDocument Value="false" />

					<LaneHeight Value="68" />

				</AutomationLane>

			</AutomationLanes>

			<AreAdditionalAutomationLanesFolded Value="false" />

		</AutomationLanes>

		<ClipEnvelopeChooserViewState>

			<SelectedDevice Value="0" />

			<SelectedEnvelope Value="0" />

			<PreferModulationVisible Value="false" />

		</ClipEnvelopeChooserViewState>

		<AudioInputRouting>

			<Target Value="AudioIn/External/S0" />

			<UpperDisplayString Value="Ext. In" />

			<LowerDisplayString Value="1/2" />

			<MpeSettings>

				<ZoneType Value="0" />

				<FirstNoteChannel Value="1" />

				<LastNoteChannel Value="15" />

			</MpeSettings>

		</AudioInputRouting>

		<MidiInputRouting>

			<Target Value="MidiIn/External.All/-1" />

			<UpperDisplayString Value="Ext: All Ins" />

			<LowerDisplayString Value="" />

			<MpeSettings>

				<ZoneType Value="0" />

				<FirstNoteChannel Value="1" />

				<LastNoteChannel Value="15" />

			</MpeSettings>

		</MidiInputRouting>

		<AudioOutputRouting>

			<Target Value="AudioOut/Master" />

			<UpperDisplayString Value="Master" />

			<LowerDisplayString Value="" />

			<MpeSettings>

				<ZoneType Value="0" />

				<FirstNoteChannel Value="1" />

				<LastNoteChannel Value="15" />

			</MpeSettings>

		</AudioOutputRouting>

		<MidiOutputRouting>

			<Target Value="MidiOut/None" />

			<UpperDisplayString Value="None" />

			<LowerDisplayString Value="" />

			<MpeSettings>

				<ZoneType Value="0" />

				<FirstNoteChannel Value="1" />

				<LastNoteChannel Value="15" />

			</MpeSettings>

		</MidiOutputRouting>

		<Mixer>

			<LomId Value="0" />

			<LomIdView Value="0" />

			<IsExpanded Value="true" />

			<On>

				<LomId Value="0" />

				<Manual Value="true" />

				<MidiCCOnOffThresholds>

					<Min Value="64" />

					<Max Value="127" />

				</MidiCCOnOffThresholds>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

			</On>

			<ModulationSourceCount Value="0" />

			<ParametersListWrapper LomId="0" />

			<LastSelectedTimeableIndex Value="0" />

			<LastSelectedClipEnvelopeIndex Value="0" />

			<LastPresetRef>

				<Value />

			</LastPresetRef>

			<LockedScripts />

			<IsFolded Value="false" />

			<ShouldShowPresetName Value="false" />

			<UserName Value="" />

			<Annotation Value="" />

			<SourceContext>

				<Value />

			</SourceContext>

			<Sends />

			<Speaker>

				<LomId Value="0" />

				<Manual Value="true" />

				<MidiCCOnOffThresholds>

					<Min Value="64" />

					<Max Value="127" />

				</MidiCCOnOffThresholds>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

			</Speaker>

			<SoloSink Value="false" />

			<PanMode Value="0" />

			<Pan>

				<LomId Value="0" />

				<Manual Value="0" />

				<MidiControllerRange>

					<Min Value="-1" />

					<Max Value="1" />

				</MidiControllerRange>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

				<ModulationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ModulationTarget>

			</Pan>

			<SplitStereoPanL>

				<LomId Value="0" />

				<Manual Value="-1" />

				<MidiControllerRange>

					<Min Value="-1" />

					<Max Value="1" />

				</MidiControllerRange>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

				<ModulationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ModulationTarget>

			</SplitStereoPanL>

			<SplitStereoPanR>

				<LomId Value="0" />

				<Manual Value="1" />

				<MidiControllerRange>

					<Min Value="-1" />

					<Max Value="1" />

				</MidiControllerRange>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

				<ModulationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ModulationTarget>

			</SplitStereoPanR>

			<Volume>

				<LomId Value="0" />

				<Manual Value="1" />

				<MidiControllerRange>

					<Min Value="0.0003162277571" />

					<Max Value="1.99526238" />

				</MidiControllerRange>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

				<ModulationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ModulationTarget>

			</Volume>

			<CrossFadeState>

				<LomId Value="0" />

				<Manual Value="1" />

				<MidiControllerRange>

					<Min Value="0" />

					<Max Value="2" />

				</MidiControllerRange>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

			</CrossFadeState>

			<SendsListWrapper LomId="0" />

		</Mixer>

		<MainSequencer>

			<LomId Value="0" />

			<LomIdView Value="0" />

			<IsExpanded Value="true" />

			<On>

				<LomId Value="0" />

				<Manual Value="true" />

				<MidiCCOnOffThresholds>

					<Min Value="64" />

					<Max Value="127" />

				</MidiCCOnOffThresholds>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

			</On>

			<ModulationSourceCount Value="0" />

			<ParametersListWrapper LomId="0" />

			<LastSelectedTimeableIndex Value="0" />

			<LastSelectedClipEnvelopeIndex Value="0" />

			<LastPresetRef>

				<Value />

			</LastPresetRef>

			<LockedScripts />

			<IsFolded Value="false" />

			<ShouldShowPresetName Value="false" />

			<UserName Value="" />

			<Annotation Value="" />

			<SourceContext>

				<Value />

			</SourceContext>

			<ClipSlotList>

				<ClipSlot Id="0">

					<LomId Value="0" />

					<ClipSlot>

						<Value>

@@CLIP@@
						</Value>

					</ClipSlot>

					<HasStop Value="true" />

					<NeedRefreeze Value="true" />

				</ClipSlot>

			</ClipSlotList>

			<MonitoringEnum Value="1" />

			<ClipTimeable>

				<ArrangerAutomation>

					<Events />

					<AutomationTransformViewState>

						<IsTransformPending Value="false" />

						<TimeAndValueTransforms />

					</AutomationTransformViewState>

				</ArrangerAutomation>

			</ClipTimeable>

			<MidiControllers>

				<ControllerTargets.0 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.0>

				<ControllerTargets.1 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.1>

				<ControllerTargets.2 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.2>

				<ControllerTargets.3 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.3>

				<ControllerTargets.4 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.4>

				<ControllerTargets.5 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.5>

				<ControllerTargets.6 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.6>

				<ControllerTargets.7 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.7>

				<ControllerTargets.8 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.8>

				<ControllerTargets.9 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.9>

				<ControllerTargets.10 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.10>

				<ControllerTargets.11 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.11>

				<ControllerTargets.12 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.12>

				<ControllerTargets.13 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.13>

				<ControllerTargets.14 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.14>

				<ControllerTargets.15 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.15>

				<ControllerTargets.16 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.16>

				<ControllerTargets.17 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.17>

				<ControllerTargets.18 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.18>

				<ControllerTargets.19 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.19>

				<ControllerTargets.20 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.20>

				<ControllerTargets.21 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.21>

				<ControllerTargets.22 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.22>

				<ControllerTargets.23 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.23>

				<ControllerTargets.24 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.24>

				<ControllerTargets.25 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.25>

				<ControllerTargets.26 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.26>

				<ControllerTargets.27 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.27>

				<ControllerTargets.28 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.28>

				<ControllerTargets.29 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.29>

				<ControllerTargets.30 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.30>

				<ControllerTargets.31 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.31>

				<ControllerTargets.32 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.32>

				<ControllerTargets.33 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.33>

				<ControllerTargets.34 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.34>

				<ControllerTargets.35 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.35>

				<ControllerTargets.36 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.36>

				<ControllerTargets.37 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.37>

				<ControllerTargets.38 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.38>

				<ControllerTargets.39 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.39>

				<ControllerTargets.40 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.40>

				<ControllerTargets.41 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.41>

				<ControllerTargets.42 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.42>

				<ControllerTargets.43 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.43>

				<ControllerTargets.44 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.44>

				<ControllerTargets.45 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.45>

				<ControllerTargets.46 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.46>

				<ControllerTargets.47 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.47>

				<ControllerTargets.48 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.48>

				<ControllerTargets.49 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.49>

				<ControllerTargets.50 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.50>

				<ControllerTargets.51 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.51>

				<ControllerTargets.52 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.52>

				<ControllerTargets.53 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.53>

				<ControllerTargets.54 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.54>

				<ControllerTargets.55 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.55>

				<ControllerTargets.56 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.56>

				<ControllerTargets.57 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.57>

				<ControllerTargets.58 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.58>

				<ControllerTargets.59 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.59>

				<ControllerTargets.60 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.60>

				<ControllerTargets.61 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.61>

				<ControllerTargets.62 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.62>

				<ControllerTargets.63 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.63>

				<ControllerTargets.64 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.64>

				<ControllerTargets.65 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.65>

				<ControllerTargets.66 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.66>

				<ControllerTargets.67 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.67>

				<ControllerTargets.68 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.68>

				<ControllerTargets.69 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.69>

				<ControllerTargets.70 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.70>

				<ControllerTargets.71 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.71>

				<ControllerTargets.72 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.72>

				<ControllerTargets.73 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.73>

				<ControllerTargets.74 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.74>

				<ControllerTargets.75 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.75>

				<ControllerTargets.76 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.76>

				<ControllerTargets.77 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.77>

				<ControllerTargets.78 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.78>

				<ControllerTargets.79 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.79>

				<ControllerTargets.80 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.80>

				<ControllerTargets.81 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.81>

				<ControllerTargets.82 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.82>

				<ControllerTargets.83 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.83>

				<ControllerTargets.84 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.84>

				<ControllerTargets.85 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.85>

				<ControllerTargets.86 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.86>

				<ControllerTargets.87 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.87>

				<ControllerTargets.88 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.88>

				<ControllerTargets.89 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.89>

				<ControllerTargets.90 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.90>

				<ControllerTargets.91 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.91>

				<ControllerTargets.92 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.92>

				<ControllerTargets.93 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.93>

				<ControllerTargets.94 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.94>

				<ControllerTargets.95 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.95>

				<ControllerTargets.96 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.96>

				<ControllerTargets.97 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.97>

				<ControllerTargets.98 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.98>

				<ControllerTargets.99 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.99>

				<ControllerTargets.100 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.100>

				<ControllerTargets.101 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.101>

				<ControllerTargets.102 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.102>

				<ControllerTargets.103 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.103>

				<ControllerTargets.104 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.104>

				<ControllerTargets.105 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.105>

				<ControllerTargets.106 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.106>

				<ControllerTargets.107 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.107>

				<ControllerTargets.108 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.108>

				<ControllerTargets.109 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.109>

				<ControllerTargets.110 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.110>

				<ControllerTargets.111 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.111>

				<ControllerTargets.112 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.112>

				<ControllerTargets.113 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.113>

				<ControllerTargets.114 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.114>

				<ControllerTargets.115 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.115>

				<ControllerTargets.116 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.116>

				<ControllerTargets.117 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.117>

				<ControllerTargets.118 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.118>

				<ControllerTargets.119 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.119>

				<ControllerTargets.120 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.120>

				<ControllerTargets.121 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.121>

				<ControllerTargets.122 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.122>

				<ControllerTargets.123 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.123>

				<ControllerTargets.124 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.124>

				<ControllerTargets.125 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.125>

				<ControllerTargets.126 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.126>

				<ControllerTargets.127 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.127>

				<ControllerTargets.128 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.128>

				<ControllerTargets.129 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.129>

				<ControllerTargets.130 Id="@@ID@@">

					<LockEnvelope Value="0" />

				</ControllerTargets.130>

			</MidiControllers>

			<PitchViewScrollPosition Value="-1073741824" />

			<Recorder>

				<IsArmed Value="false" />

				<TakeCounter Value="1" />

			</Recorder>

		</MainSequencer>

		<FreezeSequencer>

			<LomId Value="0" />

			<LomIdView Value="0" />

			<IsExpanded Value="true" />

			<On>

				<LomId Value="0" />

				<Manual Value="true" />

				<MidiCCOnOffThresholds>

					<Min Value="64" />

					<Max Value="127" />

				</MidiCCOnOffThresholds>

				<AutomationTarget Id="@@ID@@">

					<LockEnvelope Value="0" />

				</AutomationTarget>

			</On>

			<ModulationSourceCount Value="0" />

			<ParametersListWrapper LomId="0" />

			<LastSelectedTimeableIndex Value="0" />

			<LastSelectedClipEnvelopeIndex Value="0" />

			<LastPresetRef>

				<Value />

			</LastPresetRef>

			<LockedScripts />

			<IsFolded Value="false" />

			<ShouldShowPresetName Value="false" />

			<UserName Value="" />

			<Annotation Value="" />

			<SourceContext>

				<Value />

			</SourceContext>

			<ClipSlotList>

				<ClipSlot Id="0">

					<LomId Value="0" />

					<ClipSlot>

						<Value>

						</Value>

					</ClipSlot>

					<HasStop Value="true" />

					<NeedRefreeze Value="true" />

				</ClipSlot>

			</ClipSlotList>

			<MonitoringEnum Value="1" />

			<Sample>

				<ArrangerAutomation>

					<Events />

					<AutomationTransformViewState>

						<IsTransformPending Value="false" />

						<TimeAndValueTransforms />

					</AutomationTransformViewState>

				</ArrangerAutomation>

			</Sample>

			<VolumeModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</VolumeModulationTarget>

			<TranspositionModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</TranspositionModulationTarget>

			<GrainSizeModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</GrainSizeModulationTarget>

			<FluxModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</FluxModulationTarget>

			<SampleOffsetModulationTarget Id="@@ID@@">

				<LockEnvelope Value="0" />

			</SampleOffsetModulationTarget>

			<PitchViewScrollPosition Value="-1073741824" />

			<SampleOffsetModulationScrollPosition Value="-1073741824" />

			<Recorder>

				<IsArmed Value="false" />

				<TakeCounter Value="1" />

			</Recorder>

		</FreezeSequencer>

		<DeviceChain>

			<Devices />

			<SignalModulations />

		</DeviceChain>

	</DeviceChain>

	<ReWireSlaveMidiTargetId Value="1" />

</MidiTrack>
)tpl";

//==============================================================================
const char* const audioClip = R"tpl(<AudioClip Id="0" Time="0">

	<LomId Value="0" />

	<LomIdView Value="0" />

	<CurrentStart Value="0" />

	<CurrentEnd Value="@@BEATS@@" />

	<Loop>

		<LoopStart Value="0" />

		<LoopEnd Value="@@BEATS@@" />

		<StartRelative Value="0" />

		<LoopOn Value="true" />

		<OutMarker Value="@@BEATS@@" />

		<HiddenLoopStart Value="0" />

		<HiddenLoopEnd Value="@@BEATS@@" />

	</Loop>

	<Name Value="@@NAME@@" />

	<Annotation Value="" />

	<ColorIndex Value="@@COLOR@@" />

	<LaunchMode Value="0" />

	<LaunchQuantisation Value="0" />

	<TimeSignature>

		<TimeSignatures>

			<RemoteableTimeSignature Id="0">

				<Numerator Value="4" />

				<Denominator Value="4" />

				<Time Value="0" />

			</RemoteableTimeSignature>

		</TimeSignatures>

	</TimeSignature>

	<Envelopes>

		<Envelopes />

	</Envelopes>

	<ScrollerTimePreserver>

		<LeftTime Value="0" />

		<RightTime Value="@@BEATS@@" />

	</ScrollerTimePreserver>

	<TimeSelection>

		<AnchorTime Value="0" />

		<OtherTime Value="0" />

	</TimeSelection>

	<Legato Value="false" />

	<Ram Value="false" />

	<GrooveSettings>

		<GrooveId Value="-1" />

	</GrooveSettings>

	<Disabled Value="false" />

	<VelocityAmount Value="0" />

	<FollowAction>

		<FollowTime Value="4" />

		<IsLinked Value="true" />

		<LoopIterations Value="1" />

		<FollowActionA Value="4" />

		<FollowActionB Value="0" />

		<FollowChanceA Value="100" />

		<FollowChanceB Value="0" />

		<JumpIndexA Value="1" />

		<JumpIndexB Value="1" />

		<FollowActionEnabled Value="false" />

	</FollowAction>

	<Grid>

		<FixedNumerator Value="1" />

		<FixedDenominator Value="16" />

		<GridIntervalPixel Value="20" />

		<Ntoles Value="2" />

		<SnapToGrid Value="true" />

		<Fixed Value="false" />

	</Grid>

	<FreezeStart Value="0" />

	<FreezeEnd Value="0" />

	<IsWarped Value="true" />

	<TakeId Value="1" />

	<SampleRef>

		<FileRef>

			<HasRelativePath Value="true" />

			<RelativePathType Value="1" />

			<RelativePath />

			<Name Value="@@FILE_NAME@@" />

			<Type Value="1" />

			<Data>

@@PATH_DATA@@
			</Data>

			<RefersToFolder Value="false" />

			<SearchHint>

				<PathHint>

@@PATH_HINT@@
				</PathHint>

				<FileSize Value="@@FILE_SIZE@@" />

				<Crc Value="0" />

				<MaxCrcSize Value="16384" />

				<HasExtendedInfo Value="true" />

			</SearchHint>

			<LivePackName Value="" />

			<LivePackId Value="" />

		</FileRef>

		<LastModDate Value="@@MOD_DATE@@" />

		<SourceContext />

		<SampleUsageHint Value="0" />

		<DefaultDuration Value="@@FRAMES@@" />

		<DefaultSampleRate Value="@@SAMPLE_RATE@@" />

	</SampleRef>

	<Onsets>

		<UserOnsets />

		<HasUserOnsets Value="false" />

	</Onsets>

	<WarpMode Value="0" />

	<GranularityTones Value="30" />

	<GranularityTexture Value="65" />

	<FluctuationTexture Value="25" />

	<TransientResolution Value="6" />

	<TransientLoopMode Value="2" />

	<TransientEnvelope Value="100" />

	<ComplexProFormants Value="100" />

	<ComplexProEnvelope Value="128" />

	<Sync Value="true" />

	<HiQ Value="true" />

	<Fade Value="true" />

	<Fades>

		<FadeInLength Value="0" />

		<FadeOutLength Value="0" />

		<ClipFadesAreInitialized Value="true" />

		<CrossfadeInState Value="0" />

		<FadeInCurveSkew Value="0" />

		<FadeInCurveSlope Value="0" />

		<FadeOutCurveSkew Value="0" />

		<FadeOutCurveSlope Value="0" />

		<IsDefaultFadeIn Value="true" />

		<IsDefaultFadeOut Value="true" />

	</Fades>

	<PitchCoarse Value="0" />

	<PitchFine Value="0" />

	<SampleVolume Value="1" />

	<WarpMarkers>

		<WarpMarker Id="0" SecTime="0" BeatTime="0" />

		<WarpMarker Id="1" SecTime="@@SECONDS@@" BeatTime="@@BEATS@@" />

	</WarpMarkers>

	<SavedWarpMarkersForStretched />

	<MarkersGenerated Value="false" />

	<IsSongTempoMaster Value="false" />

</AudioClip>
)tpl";

//==============================================================================
const char* const midiClip = R"tpl(<MidiClip Id="0" Time="0">

	<LomId Value="0" />

	<LomIdView Value="0" />

	<CurrentStart Value="0" />

	<CurrentEnd Value="@@BEATS@@" />

	<Loop>

		<LoopStart Value="0" />

		<LoopEnd Value="@@BEATS@@" />

		<StartRelative Value="0" />

		<LoopOn Value="true" />

		<OutMarker Value="@@BEATS@@" />

		<HiddenLoopStart Value="0" />

		<HiddenLoopEnd Value="@@BEATS@@" />

	</Loop>

	<Name Value="@@NAME@@" />

	<Annotation Value="" />

	<ColorIndex Value="@@COLOR@@" />

	<LaunchMode Value="0" />

	<LaunchQuantisation Value="0" />

	<TimeSignature>

		<TimeSignatures>

			<RemoteableTimeSignature Id="0">

				<Numerator Value="4" />

				<Denominator Value="4" />

				<Time Value="0" />

			</RemoteableTimeSignature>

		</TimeSignatures>

	</TimeSignature>

	<Envelopes>

		<Envelopes />

	</Envelopes>

	<ScrollerTimePreserver>

		<LeftTime Value="0" />

		<RightTime Value="0" />

	</ScrollerTimePreserver>

	<TimeSelection>

		<AnchorTime Value="0" />

		<OtherTime Value="0" />

	</TimeSelection>

	<Legato Value="false" />

	<Ram Value="false" />

	<GrooveSettings>

		<GrooveId Value="-1" />

	</GrooveSettings>

	<Disabled Value="false" />

	<VelocityAmount Value="0" />

	<FollowAction>

		<FollowTime Value="4" />

		<IsLinked Value="true" />

		<LoopIterations Value="1" />

		<FollowActionA Value="4" />

		<FollowActionB Value="0" />

		<FollowChanceA Value="100" />

		<FollowChanceB Value="0" />

		<JumpIndexA Value="1" />

		<JumpIndexB Value="1" />

		<FollowActionEnabled Value="false" />

	</FollowAction>

	<Grid>

		<FixedNumerator Value="1" />

		<FixedDenominator Value="16" />

		<GridIntervalPixel Value="20" />

		<Ntoles Value="2" />

		<SnapToGrid Value="true" />

		<Fixed Value="false" />

	</Grid>

	<FreezeStart Value="0" />

	<FreezeEnd Value="0" />

	<Notes>

		<KeyTracks>

@@KEY_TRACKS@@
		</KeyTracks>

		<PerNoteEventStore>

			<EventLists />

		</PerNoteEventStore>

		<NoteProbabilityGroups />

		<ProbabilityGroupIdGenerator>

			<NextId Value="1" />

		</ProbabilityGroupIdGenerator>

		<NoteIdGenerator>

			<NextId Value="@@NEXT_NOTE_ID@@" />

		</NoteIdGenerator>

	</Notes>

	<BankSelectCoarse Value="-1" />

	<BankSelectFine Value="-1" />

	<ProgramChange Value="-1" />

	<NoteEditorFoldInZoom Value="-1" />

	<NoteEditorFoldInScroll Value="0" />

	<NoteEditorFoldOutZoom Value="-1" />

	<NoteEditorFoldOutScroll Value="0" />

	<NoteEditorFoldScaleZoom Value="-1" />

	<NoteEditorFoldScaleScroll Value="0" />

	<ScaleInformation>

		<RootNote Value="0" />

		<Name Value="Major" />

	</ScaleInformation>

	<IsInKey Value="false" />

	<NoteSpellingPreference Value="0" />

	<AccidentalSpellingPreference Value="3" />

	<PreferFlatRootNote Value="false" />

	<ExpressionGrid>

		<FixedNumerator Value="1" />

		<FixedDenominator Value="16" />

		<GridIntervalPixel Value="20" />

		<Ntoles Value="2" />

		<SnapToGrid Value="false" />

		<Fixed Value="false" />

	</ExpressionGrid>

</MidiClip>
)tpl";

} // namespace bramble::AbletonExportTemplates
