import { useCallback, useLayoutEffect, useMemo, useReducer, useRef, useState, type MouseEvent } from 'react';
import { useAppStore, type Entity } from '../../store';
import type { RelationType } from '../../texts';
import { layerSize, layoutNodes } from './core/layout';
import { LINK_MODE_OFF, isCandidate, linkModeReducer, pairToConnect } from './core/linkMode';
import { NO_FILTERS, mapNodes, mapTags, visibleLinks, visibleRecords, withKnownTag, type MapFilters } from './core/visible';
import { connectLink, deleteFromMap, severLink } from './mapWrites';
import { MapNode } from './MapNode';
import { EdgeTooltip, LinkHint, MapLegend, ZoomControls } from './MapOverlays';
import { MapToolbar } from './MapToolbar';
import { NodeContextMenu, type MenuState } from './NodeContextMenu';
import { RelationPicker } from './RelationPicker';
import { MapViewport } from './viewport';
import { recordsStillShown } from './core/popupRules';
import { recordsById } from '../shared/recordIndex';
import { usePopupLifetime } from './usePopupLifetime';

// A fixed grid of 1px lines every 34px that does not move with pan or zoom.
const CANVAS_BACKGROUND =
  'linear-gradient(var(--paper-deep) 1px, transparent 1px) 0 0 / 100% 34px, linear-gradient(90deg, var(--paper-deep) 1px, transparent 1px) 0 0 / 34px 100%, var(--paper)';

/**
 * The relation map: the visible records as nodes on a grid, their links as
 * curved edges, link mode and the context menu. All of its state lives while
 * the view is shown. The canvas itself (transform, gestures, edges) is run by
 * MapViewport outside React.
 */
export function RelationMap() {
  const entities = useAppStore((s) => s.entities);
  const links = useAppStore((s) => s.links);
  const lang = useAppStore((s) => s.lang);
  const universeId = useAppStore((s) => (s.currentUniverse ? s.currentUniverse.id : null));
  const [chosenFilters, setFilters] = useState<MapFilters>(NO_FILTERS);
  const [mode, dispatch] = useReducer(linkModeReducer, LINK_MODE_OFF);
  // Kept while the view stays open: the next picker starts from the last choice.
  const [pickerType, setPickerType] = useState<RelationType>('custom');
  const [pickerLabel, setPickerLabel] = useState('');
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [viewport] = useState(() => new MapViewport());

  const tags = useMemo(() => mapTags(entities), [entities]);
  const filters = useMemo(() => withKnownTag(chosenFilters, tags), [chosenFilters, tags]);
  useLayoutEffect(() => {
    if (filters !== chosenFilters) setFilters(filters);
  }, [filters, chosenFilters]);
  const visible = useMemo(() => visibleRecords(entities, filters), [entities, filters]);
  const nodes = useMemo(() => mapNodes(visible, layoutNodes(visible.map((entity) => entity.id))), [visible]);
  const shownLinks = useMemo(() => visibleLinks(links, visible), [links, visible]);
  const layers = useMemo(() => layerSize(nodes), [nodes]);

  const canvasRef = useRef<HTMLDivElement>(null);
  const layerRef = useRef<HTMLDivElement>(null);
  const edgeLayerRef = useRef<SVGSVGElement>(null);
  const captionLayerRef = useRef<SVGSVGElement>(null);
  const backdropRef = useRef<HTMLCanvasElement>(null);
  useLayoutEffect(
    () =>
      viewport.attach({
        canvas: canvasRef.current!,
        layer: layerRef.current!,
        edgeLayer: edgeLayerRef.current!,
        captionLayer: captionLayerRef.current!,
        backdrop: backdropRef.current!,
      }),
    [viewport],
  );
  // What was chosen among the records of one universe means nothing in the
  // next: link mode ends, and the picker, the menu and the tooltip close.
  const shownUniverse = useRef(universeId);
  useLayoutEffect(() => {
    if (shownUniverse.current === universeId) return;
    shownUniverse.current = universeId;
    dispatch({ type: 'reset' });
    setMenu(null);
    viewport.endHover();
  }, [viewport, universeId]);
  useLayoutEffect(() => {
    viewport.setScene({ nodes, links: shownLinks, linkModeOn: mode.on, linkSource: mode.source, lang });
  }, [viewport, nodes, shownLinks, mode.on, mode.source, lang]);

  // A pop-up lives only as long as what it was opened for.
  const closePopups = useCallback(() => {
    setMenu(null);
    const loaded = recordsById(useAppStore.getState().entities);
    dispatch({ type: 'dismiss', shown: (id) => loaded.has(id) });
    viewport.endHover();
  }, [viewport]);
  const asMapWrite = usePopupLifetime(closePopups);

  // The node handlers stay the same functions, so a node renders again only when its own props change.
  const linkModeOn = useRef(mode.on);
  linkModeOn.current = mode.on;
  const onNodePress = useCallback(
    (nodeKey: string, entity: Entity, event: MouseEvent) => {
      // A press on a node never pans.
      event.stopPropagation();
      if (linkModeOn.current) {
        dispatch({ type: 'press', id: entity.id });
        return;
      }
      setMenu(null);
      viewport.startDrag(nodeKey, event.clientX, event.clientY);
    },
    [viewport],
  );
  const onNodeMenu = useCallback((entity: Entity, event: MouseEvent) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, entity, universeId: shownUniverse.current });
  }, []);

  const onCanvasPress = (event: MouseEvent) => {
    if (event.button !== 0 && event.button !== 1) return;
    // No text selection and no middle-button scrolling while panning. That
    // also keeps the focus where it was; a press here takes it from a field,
    // as a press anywhere else does.
    event.preventDefault();
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
    viewport.startPan(event.clientX, event.clientY);
  };

  const connect = () => {
    const pair = pairToConnect(mode);
    if (pair) {
      // Checked at the press: both ends must still be records of the universe shown.
      if (!recordsStillShown([pair.sourceId, pair.targetId], shownUniverse.current, useAppStore.getState())) {
        dispatch({ type: 'cancel' });
        return;
      }
      asMapWrite(() => connectLink(pair.sourceId, pair.targetId, pickerType, pickerLabel));
    }
    dispatch({ type: 'connect' });
  };

  const closeMenu = useCallback(() => setMenu(null), []);
  // Closes this menu only: another may have opened while its delete waited.
  const closeThisMenu = (shown: MenuState) => () => setMenu((current) => (current === shown ? null : current));

  return (
    <div className="flex h-full flex-col overflow-hidden" onClick={closeMenu}>
      <MapToolbar
        filters={filters}
        onFilters={setFilters}
        tags={tags}
        linkModeOn={mode.on}
        onToggleLinkMode={() => dispatch({ type: 'toggle' })}
        lang={lang}
      />
      <div
        ref={canvasRef}
        data-testid="map-canvas"
        className="relative isolate min-h-0 flex-1 overflow-hidden"
        style={{ background: CANVAS_BACKGROUND }}
        onMouseDown={onCanvasPress}
      >
        <canvas ref={backdropRef} className="pointer-events-none absolute hidden" />
        <div ref={layerRef} data-testid="map-layer" className="absolute left-0 top-0" style={{ transformOrigin: '0 0' }}>
          <svg
            ref={edgeLayerRef}
            data-testid="edge-layer"
            width={layers.width}
            height={layers.height}
            className="pointer-events-none absolute left-0 top-0 overflow-hidden"
          />
          <svg
            ref={captionLayerRef}
            data-testid="caption-layer"
            width={layers.width}
            height={layers.height}
            className="pointer-events-none absolute left-0 top-0 overflow-hidden"
          />
          {nodes.map((node) => (
            <MapNode
              key={node.key}
              nodeKey={node.key}
              entity={node.entity}
              x={node.x}
              y={node.y}
              mark={mode.on && mode.source === node.entity.id ? 'source' : isCandidate(mode, node.entity.id) ? 'candidate' : 'none'}
              lang={lang}
              viewport={viewport}
              onPress={onNodePress}
              onMenu={onNodeMenu}
            />
          ))}
        </div>
        <EdgeTooltip viewport={viewport} lang={lang} />
        {mode.source !== null && !mode.pickerOpen && <LinkHint lang={lang} />}
        {mode.pickerOpen && (
          <RelationPicker
            type={pickerType}
            label={pickerLabel}
            onType={setPickerType}
            onLabel={setPickerLabel}
            onConnect={connect}
            onCancel={() => dispatch({ type: 'cancel' })}
            lang={lang}
          />
        )}
        <MapLegend linkCount={shownLinks.length} lang={lang} />
        <ZoomControls viewport={viewport} lang={lang} />
      </div>
      {menu && (
        <NodeContextMenu
          menu={menu}
          lang={lang}
          onOpenDetails={(entity) => useAppStore.getState().setSelectedEntity(entity)}
          onDelete={(entity) => asMapWrite(() => void deleteFromMap(entity, closeThisMenu(menu)))}
          onSever={(sourceId, targetId) => {
            asMapWrite(() => severLink(sourceId, targetId));
            closeMenu();
          }}
          onGone={closeMenu}
        />
      )}
    </div>
  );
}
